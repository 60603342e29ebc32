/*
 * Gathers the icon's PNG resources into one QIcon, from which Qt picks the best size per request.
 */
#include "ui/app_icon.h"

namespace tavrel {

QIcon AppIcon() {
    QIcon icon;
    for (const char* file : {":/res/icons/tavrel-16.png", ":/res/app-icon.png", ":/res/icons/tavrel-48.png",
                             ":/res/icons/tavrel-256.png"}) {
        icon.addFile(QString::fromLatin1(file));
    }
    return icon;
}

}  // namespace tavrel
