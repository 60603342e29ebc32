/*
 * Gives the dialog font, a list of families tried in order, and turns dialog units into pixels
 * from a font's metrics.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

namespace tavrel {

QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("VL PGothic")});
    font.setPointSize(9);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // When the metrics report zero, a width of 6 and a height of 12 are used.
    averageWidth_ = metrics.averageCharWidth() > 0 ? metrics.averageCharWidth() : 6;
    height_ = metrics.height() > 0 ? metrics.height() : 12;
}

// Rounds to nearest: with an average width of 7, 10 units give (70 + 2) / 4 = 18 pixels for 17.5.
int DialogUnits::X(int units) const { return (units * averageWidth_ + 2) / 4; }
// The same rounding: with a height of 13, 5 units give (65 + 4) / 8 = 8.
int DialogUnits::Y(int units) const { return (units * height_ + 4) / 8; }
QRect DialogUnits::Rect(int left, int top, int width, int height) const {
    return QRect(X(left), Y(top), X(width), Y(height));
}
QSize DialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }

}  // namespace tavrel
