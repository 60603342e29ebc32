// The main window: the path box, the "選択" button and the result list. It
// drives the listing, navigation and drop code of listing/ and shows their
// rows.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "ui/dat_loader.h"
#include "listing/directory_enumeration.h"
#include "listing/folder_state.h"
#include "listing/navigation.h"
#include "listing/row_sink.h"
#include "ui/progress_dialog.h"
#include "ui/window_settings.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace tavrel {

class ListStatusBar;
class QueuedRowSink;
class ResultListModel;
class ResultListView;
class RowFilterModel;

// What a window starts with besides its folder.
struct WindowStart {
    std::vector<std::string> datFiles;     // loaded for this session
    std::vector<std::string> droppedDats;  // loaded and, once read, remembered
    std::vector<std::string> drop;         // shown instead of the folder's rows
    std::optional<bool> includeSubfolders; // for this run and remembered (-r)
};

class MainDialog : public QDialog {
    Q_OBJECT
public:
    // Lists `startFolder` once the window first shows, the progress dialog
    // over it; with files to drop, their rows are shown instead (the folder
    // still being the one to go up from). Tests may pass their own directory
    // enumeration.
    // DAT files (and those dropped in earlier sessions) are loaded in the
    // background; the DAT column fills in once they are.
    explicit MainDialog(const std::string& startFolder, DirectoryEnumerator* directories = nullptr,
                        const WindowStart& start = {}, QWidget* parent = nullptr);
    ~MainDialog() override;

    void ScanCurrentFolder();
    // Takes paths exactly as a drop; returns the recognised count.
    int DropPaths(const std::vector<std::string>& paths);
    int DropUrls(const QList<QUrl>& urls);
    // Loads DAT files for this session, with those loaded before, in the
    // background; a file that cannot be read is named on standard error and
    // in the status bar with the line of its fault.
    void LoadDats(const std::vector<std::string>& paths);
    // As LoadDats; each file read is remembered for the next sessions.
    void LoadDroppedDats(const std::vector<std::string>& paths);
    bool DatsLoading() const;
    // The popup menu of a right click, built anew each time.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Copies the selected rows as tab-separated text, titles first.
    void CopySelectedRows();
    // The list's geometry for a client area of the given size.
    static QRect ListGeometry(const QRect& current, const QSize& client);
    // The path box's width for a window of `width`: the first layout's, and
    // all that the window has beyond the first size; a narrower window
    // takes it from the path box first, down to kSmallestPathBox.
    static int PathBoxWidth(int firstWidth, int firstWindowWidth, int width);
    static constexpr int kSmallestPathBox = 80;

    const FolderState& State() const { return state_; }
    ResultListView* ResultList() const { return list_; }
    ResultListModel* Model() const { return model_; }
    // The rows as the list shows them: filtered and sorted.
    RowFilterModel* Shown() const { return filter_; }
    QLineEdit* PathBox() const { return pathBox_; }
    QLineEdit* FilterBox() const { return filterBox_; }
    ListStatusBar* StatusBar() const { return statusBar_; }
    QPushButton* ChooseButton() const { return chooseButton_; }
    ProgressDialog* ActiveProgressDialog() const { return activeProgressDialog_; }
    QFileDialog* FolderChooser() const { return chooser_; }
    // True while a listing or a drop runs.
    bool Busy() const { return activeProgressDialog_ != nullptr; }
    // The first listing (or the drop given at the start) has run.
    bool FirstListingDone() const { return firstListingDone_; }

public slots:
    void OnPathBoxKillFocus();
    void OnResultListDoubleClick();
    void OnChooseFolderButton();
    void ShowContextMenu();
    void ShowAbout();
    void CopySelectedPaths();
    void OpenContainingFolder();
    void SaveList();
    void ShowMissingGames();
    // The selected image's header explained, in a dialog of its own.
    void ShowDetails();
    // The listed folder again.
    void Refresh();
    // The DATs dialog: what is loaded, what is not and why; add, remove.
    void ShowDatsDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    class ListSink;

    // Runs work off the window's thread behind the progress dialog; the
    // window takes no input meanwhile, except Escape, which stops it.
    void RunInBackground(ProgressDialog::Work work);
    // The constructor's parts.
    void SetUpWindow();
    void SetUpControls(const WindowStart& start);
    void SetUpCounts();
    void SetUpCommands();
    void PlaceWindow();
    void ListFirst();
    bool FilterKey(QObject* watched, QKeyEvent* key);
    void ShowPathBoxText();
    void SelectFolderRow(std::string_view name);
    void OnFolderChosen(const std::optional<std::string>& chosen);
    void FitColumns();
    void SaveSettings();
    void AfterListing();
    void LayOut();
    // Listed rows of the selection, in shown order.
    std::vector<int> SelectedListedRows() const;
    // Rows as the report tool would write them: without the ".." row of a
    // listing with subfolders.
    std::vector<int> ExportedRows(std::vector<int> rows) const;
    std::vector<int> ShownListedRows() const;
    // What of the DATs the listed file rows hold (DATs loaded).
    DatTally TallyListedRows() const;
    void UpdateCounts();
    void UpdateSelectedPath();
    void OnDatsLoaded(const DatLoad& load);
    void TallyFound();
    void UpdateDatsDialog();
    void FillDatColumn();
    DigestKeeping KeepForDats() const;
    void TakeDats(const DatLoad& load);

    FolderState state_;
    std::shared_ptr<const DatIndex> dats_;
    std::optional<DatLoad> pendingDats_;  // loaded during work: taken after it
    std::vector<std::size_t> gamesFound_;
    std::vector<std::size_t> romsFound_;
    QPointer<class DatsDialog> datsDialog_;
    int withoutHeader_ = 0;  // of the last drop
    // Entries done, and of how many (0: not known), when the last work was
    // stopped.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> stoppedAfter_;
    std::vector<std::string> lastDrop_;   // the paths of the drop the rows show
    class DatSession* datSession_;
    PosixDirectoryEnumerator posixDirectories_;
    DirectoryEnumerator* directories_;
    WindowSettings settings_;
    ResultListModel* model_;
    ResultListView* list_;
    RowFilterModel* filter_;
    QLineEdit* pathBox_;
    QPushButton* chooseButton_;
    QLineEdit* filterBox_;
    ListStatusBar* statusBar_;
    QTimer* countTimer_;
    QAction* copyAction_;
    QAction* copyPathAction_;
    QAction* openFolderAction_;
    QAction* saveListAction_;
    QAction* missingGamesAction_;
    QAction* detailsAction_;
    QAction* refreshAction_;
    QAction* datsAction_;
    class SubfoldersCheckBox* subfolders_;
    QSize firstSize_;
    QRect firstPathBox_;
    QueuedRowSink* workerSink_;
    std::unique_ptr<ListSink> listSink_;
    FolderNavigator navigator_;
    ProgressDialog* activeProgressDialog_ = nullptr;
    QPointer<QFileDialog> chooser_;
    std::optional<std::optional<std::string>> pendingChoice_;  // a chooser answer that came during work
    QString pathProblem_;  // why the folder typed was not listed; "" when it was
    bool listedBelow_ = false;  // the rows listed are a folder's tree
    bool closeWhenIdle_ = false;
    std::string startFolder_;
    std::vector<std::string> startDrop_;
    bool firstListingAsked_ = false;
    bool firstListingDone_ = false;
};

}  // namespace tavrel
