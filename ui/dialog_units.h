// Dialog templates are laid out in dialog units: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an
// eighth of its character height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace tavrel {

// "ＭＳ Ｐゴシック" at 9 points, or an installed Japanese gothic in its place.
QFont DialogFont();

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int left, int top, int width, int height) const;
    QSize Size(int width, int height) const;

private:
    int averageWidth_;
    int height_;
};

}  // namespace tavrel
