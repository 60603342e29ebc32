// The line under the result list: how many rows are shown of those listed,
// how many images, checksums and DAT answers of each kind are among them, how
// many games of each DAT the listing holds, the selected row's path, and
// the DATs: loading, loaded (names and versions in the tooltip) or a file
// that could not be read; a click on them asks for the DATs dialog.
#pragma once

#include <QStatusBar>
#include <QStringList>
#include <vector>

class QLabel;
class QToolButton;
class QTimer;

namespace tavrel {

class DatIndex;
class ResultListModel;
class RowFilterModel;

class ListStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit ListStatusBar(QWidget* parent = nullptr);

    // Counts the shown rows; `games` (one per DAT) are the games the listed
    // rows hold, none without DATs.
    // `withoutHeader`: dropped files in which no cartridge header was found.
    void ShowCounts(const RowFilterModel& shown, const ResultListModel& listed, const DatIndex* dats,
                    const std::vector<std::size_t>& games, int withoutHeader = 0, const QString& note = {});
    void ShowSelectedPath(const QString& path);
    // A listing has started: the counts of the last are gone.
    void ShowListing();
    // Whether the rows counted are of the folder alone or of it and below.
    void SetBelow(bool below) { below_ = below; }

    // DAT loading: shown once it has lasted `kLoadingDelayMs`.
    static constexpr int kLoadingDelayMs = 300;
    void ShowDatsLoading(int done, int asked);
    void ShowDats(const DatIndex* dats, const QStringList& refused, const QStringList& problems);

    QLabel* CountsLabel() const;
    // The counts whole, however narrow the label shows them.
    QString CountsText() const;
    class ElidedLabel* PathLabel() const { return path_; }
    QToolButton* DatButton() const { return dat_; }
    // What the DAT area says, whole however narrow it shows it.
    const QString& DatText() const { return datText_; }

signals:
    // The DAT area was clicked: the DATs dialog is wanted.
    void DatsClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetDatText(const QString& text);
    void FitDatText();

    bool below_ = false;
    QString datText_;

    class ElidedLabel* counts_;
    class ElidedLabel* path_;
    QToolButton* dat_;
};

}  // namespace tavrel
