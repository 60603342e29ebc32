/*
 * Shows as much of a full text as the label's width allows, elides the rest and keeps the whole
 * text in the tooltip.
 */
#include "ui/elided_label.h"

#include <QResizeEvent>

namespace tavrel {

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    // updateGeometry is called because the size hint follows the full text.
    updateGeometry();
    Elide();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int margins = contentsMargins().left() + contentsMargins().right();
    // The hint asks for the whole text's width, while the minimum of four ellipses lets layouts
    // shrink the label.
    return {metrics.horizontalAdvance(full_) + margins, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    setText(fontMetrics().elidedText(full_, mode_, contentsRect().width()));
}

}  // namespace tavrel
