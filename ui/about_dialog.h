// The about box: the icon, the version text and OK.
#pragma once

#include <QDialog>

namespace tavrel {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace tavrel
