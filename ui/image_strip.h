// A strip picture of the whole image as it runs: where the program's data
// ends, where padding runs, a second half that repeats the first, the
// header, and the range the checksum covers.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "common/header_explanation.h"

namespace tavrel {

class ImageStrip : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;        // in the user's language, with its offsets
        std::uint64_t from = 0;
        std::uint64_t to = 0;  // one past the last byte
        QColor color;
        bool below = false;    // drawn as a bracket under the strip (the checksum's range)
    };

    explicit ImageStrip(QWidget* parent);
    void SetImage(const HeaderExplanation& explanation);
    const std::vector<Segment>& Segments() const { return segments_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int XOf(std::uint64_t offset, int width) const;

    std::uint64_t size_ = 0;
    std::vector<Segment> segments_;
};

}  // namespace tavrel
