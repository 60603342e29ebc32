/*
 * A check box for listing subfolders whose state is read from the user's native settings when it
 * is built and written back on each toggle, so the choice lasts between runs. Remembered and
 * Remember are static, so other code can read or set the same key without a box.
 */
#include "ui/subfolders_check_box.h"

#include <QSettings>

namespace tavrel {

namespace {

const QString kKey = QStringLiteral("listing/includeSubfolders");

}  // namespace

SubfoldersCheckBox::SubfoldersCheckBox(QWidget* parent) : QCheckBox(tr("&Include subfolders"), parent) {
    setObjectName(QStringLiteral("includeSubfolders"));
    setChecked(Remembered());
    setToolTip(tr("List every folder below this one too, each image named by its path below it"));
    connect(this, &QCheckBox::toggled, this, &SubfoldersCheckBox::Remember);
}

bool SubfoldersCheckBox::Remembered() {
    // A key never written reads as false.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel").value(kKey, false).toBool();
}

void SubfoldersCheckBox::Remember(bool include) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel").setValue(kKey, include);
}

}  // namespace tavrel
