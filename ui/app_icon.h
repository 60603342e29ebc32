// The program's icon, in the sizes the window manager and docks ask for.
#pragma once

#include <QIcon>

namespace tavrel {

QIcon AppIcon();

}  // namespace tavrel
