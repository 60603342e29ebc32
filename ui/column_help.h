// What each column of the result list holds and how to read it: the tooltip
// of its title, in the window's language.
#pragma once

#include <QString>

namespace tavrel {

QString ColumnHelp(int column);

}  // namespace tavrel
