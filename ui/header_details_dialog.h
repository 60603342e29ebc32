// The header of one image explained field by field (the report tool's
// --explain page): selectable and copyable text, bytes in a fixed-pitch
// font, the dialog's own words in the user's language.
#pragma once

#include <QDialog>

#include "common/header_explanation.h"

class QPlainTextEdit;

namespace tavrel {

class HeaderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    HeaderDetailsDialog(const HeaderExplanation& explanation, QWidget* parent);

    // The page as it is shown.
    static QString PageText(const HeaderExplanation& explanation);

private:
    QPlainTextEdit* text_;
};

}  // namespace tavrel
