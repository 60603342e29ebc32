/*
 * Draws the image's layout as a horizontal bar scaled to the widget's width, with a legend
 * beneath. SetImage turns a HeaderExplanation into Segments: the program data, then either a
 * mirrored second half or padding, then, for images of at least 0x200 bytes, the header and the
 * checksum's range, the last one flagged to be drawn as a bracket under the bar. paintEvent and
 * the tooltip handler both map offsets to pixels through XOf, so what is hovered matches what is
 * drawn.
 */
#include "ui/image_strip.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace tavrel {

namespace {

constexpr int kMargin = 4;
constexpr int kBarHeight = 22;

QString Hex(std::uint64_t value) { return QStringLiteral("0x") + QString::number(value, 16).toUpper(); }

// "from 0x0 to 0x1FFFF" for [from, to).
QString Range(std::uint64_t from, std::uint64_t to) {
    // to is exclusive, so the label shows the last byte: Range(0, 0x20000) reads "0x0 to 0x1FFFF";
    // to of 0 shows 0x0 instead of wrapping.
    return ImageStrip::tr("0x%1 to %2").arg(QString::number(from, 16).toUpper(), Hex(to == 0 ? 0 : to - 1));
}

}  // namespace

ImageStrip::ImageStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void ImageStrip::SetImage(const HeaderExplanation& e) {
    size_ = e.romSize;
    segments_.clear();
    // Program data ends where the mirror starts when there is one, else where padding starts,
    // clipped to the image's size.
    const std::uint64_t dataEnd = e.mirrorFrom != 0 ? e.mirrorFrom : std::min(e.paddingFrom, e.romSize);
    segments_.push_back({tr("program: %1").arg(Range(0, dataEnd)), 0, dataEnd, QColor(0x3A, 0x78, 0xC8)});
    // A mirrored half takes precedence; padding is shown only without one, with a known value and
    // a start inside the image.
    if (e.mirrorFrom != 0) {
        segments_.push_back({tr("second half repeats the first: %1").arg(Range(e.mirrorFrom, e.romSize)), e.mirrorFrom,
                             e.romSize, QColor(0xE0, 0x8A, 0x2C)});
    } else if (e.paddingValue >= 0 && e.paddingFrom < e.romSize) {
        segments_.push_back({tr("padding of %1: %2")
                                 .arg(QStringLiteral("0x") + QStringLiteral("%1").arg(e.paddingValue, 2, 16, QLatin1Char('0')).toUpper(),
                                      Range(e.paddingFrom, e.romSize)),
                             e.paddingFrom, e.romSize, QColor(0xA8, 0xA8, 0xA8)});
    }
    // The header and checksum segments need the image to reach 0x200; smaller images show only the
    // data and padding.
    if (e.romSize >= 0x200) {
        segments_.push_back({tr("header: %1").arg(Range(0x100, 0x200)), 0x100, 0x200, QColor(0x2E, 0x8B, 0x57)});
        segments_.push_back({tr("checksum sums the words of %1").arg(Range(0x200, e.romSize)), 0x200, e.romSize,
                             QColor(0x40, 0x40, 0x40), true});
    }
    QStringList lines;
    for (const Segment& segment : segments_) lines << segment.label;
    // The same labels serve as the accessible description, one per line.
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    updateGeometry();
    update();
}

QSize ImageStrip::sizeHint() const {
    const int line = fontMetrics().height();
    // Margins, bar, an 8-pixel gap, then one text line per segment plus the title line.
    return {480, kMargin * 2 + kBarHeight + 8 + line * static_cast<int>(segments_.size() + 1)};
}

QSize ImageStrip::minimumSizeHint() const { return {160, sizeHint().height()}; }

int ImageStrip::XOf(std::uint64_t offset, int width) const {
    // An empty image puts every offset at the left margin instead of dividing by zero.
    if (size_ == 0) return kMargin;
    // Example: size 0x40000, width 400, offset 0x100 gives about 0.39, truncated to 0, hence the
    // two-pixel minimum below.
    return kMargin + static_cast<int>(static_cast<double>(offset) / static_cast<double>(size_) * width);
}

void ImageStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int width = this->width() - 2 * kMargin;
    const QRect bar(kMargin, kMargin, width, kBarHeight);
    painter.fillRect(bar, palette().color(QPalette::Base));
    for (const Segment& segment : segments_) {
        if (segment.below) continue;
        const int left = XOf(segment.from, width);
        // The header is small in a large image: at least two pixels.
        const int right = std::max(XOf(segment.to, width), left + 2);
        painter.fillRect(QRect(left, bar.top(), right - left, bar.height()), segment.color);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    int y = bar.bottom() + 4;
    for (const Segment& segment : segments_) {
        if (!segment.below) continue;
        const int left = XOf(segment.from, width);
        // One pixel in from the end so the bracket closes over the segment's last byte.
        const int right = XOf(segment.to, width) - 1;
        painter.setPen(QPen(segment.color, 2));
        painter.drawLine(left, y + 3, right, y + 3);
        painter.drawLine(left, y, left, y + 3);
        painter.drawLine(right, y, right, y + 3);
    }
    // The legend: a swatch and the words for each part.
    const int line = fontMetrics().height();
    // The legend starts 10 pixels below the bar, after the 4-pixel-deep bracket.
    y = bar.bottom() + 10;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(kMargin, y + fontMetrics().ascent(),
                     tr("Image as it runs: %1 bytes").arg(QLocale().toString(static_cast<qulonglong>(size_))));
    for (const Segment& segment : segments_) {
        y += line;
        painter.fillRect(QRect(kMargin, y + 3, line - 6, line - 6), segment.color);
        painter.drawText(kMargin + line, y + fontMetrics().ascent(), segment.label);
    }
}

bool ImageStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int width = this->width() - 2 * kMargin;
        QStringList under;
        for (const Segment& segment : segments_) {
            const int left = XOf(segment.from, width);
            const int right = std::max(XOf(segment.to, width), left + 2);
            // Every segment under the pointer is listed, so the header inside the program's range
            // shows both; bracketed segments count by their horizontal span too.
            if (help->pos().x() >= left && help->pos().x() <= right) under << segment.label;
        }
        if (under.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), under.join(QLatin1Char('\n')), this);
        }
        // The tooltip event is consumed whether or not text was shown.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace tavrel
