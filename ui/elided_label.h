// A one-line label that shows as much of its text as fits, ending in "…",
// and the whole text in its tooltip.
#pragma once

#include <QLabel>

namespace tavrel {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    // `mode`: where the "…" goes (the middle keeps a path's file name).
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
    Qt::TextElideMode mode_;
};

}  // namespace tavrel
