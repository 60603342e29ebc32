// "Include subfolders" beside the path box: when checked, a listing takes in
// every folder below the listed one (rows named by their path below it, no
// folder rows), as tavrel-report -r does. Its state is remembered between
// runs; Alt+I toggles it.
#pragma once

#include <QCheckBox>

namespace tavrel {

class SubfoldersCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SubfoldersCheckBox(QWidget* parent);

    // The remembered state, and remembering a new one.
    static bool Remembered();
    static void Remember(bool include);
};

}  // namespace tavrel
