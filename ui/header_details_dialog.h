// The header of one image explained field by field (the report tool's
// --explain page): selectable and copyable text, bytes in a fixed-pitch
// font, the dialog's own words in the user's language. Beside it the
// fields, the header's bytes with the chosen field's and its fix's marked,
// and a strip picture of the whole image.
#pragma once

#include <QDialog>

#include "common/header_explanation.h"
#include "ui/header_hex_view.h"
#include "ui/image_strip.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace tavrel {

class HeaderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    HeaderDetailsDialog(const HeaderExplanation& explanation, QWidget* parent);

    // The page as it is shown.
    static QString PageText(const HeaderExplanation& explanation);

private:
    void ShowField(int row);

    HeaderExplanation explanation_;
    QPlainTextEdit* text_;
    QListWidget* fields_;
    HeaderHexView* hex_;
    QLabel* fix_;
    ImageStrip* strip_;
};

}  // namespace tavrel
