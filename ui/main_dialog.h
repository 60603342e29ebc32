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

#include "collections/dat_file.h"
#include "listing/directory_enumeration.h"
#include "listing/folder_state.h"
#include "listing/navigation.h"
#include "listing/row_sink.h"
#include "ui/progress_dialog.h"
#include "ui/window_settings.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace tavrel {

class QueuedRowSink;
class ResultListModel;
class ResultListView;

class MainDialog : public QDialog {
    Q_OBJECT
public:
    // Lists `startFolder` before returning, so the first listing is complete
    // before the window is first shown. Tests may pass their own directory
    // enumeration.
    // `datFiles` are loaded before the first listing (and the DAT files
    // dropped in earlier sessions with them).
    explicit MainDialog(const std::string& startFolder, DirectoryEnumerator* directories = nullptr,
                        const std::vector<std::string>& datFiles = {}, QWidget* parent = nullptr);
    ~MainDialog() override;

    void ScanCurrentFolder();
    // Takes paths exactly as a drop; returns the recognised count.
    int DropPaths(const std::vector<std::string>& paths);
    int DropUrls(const QList<QUrl>& urls);
    // Loads DAT files for this session; a file that cannot be read is named
    // on standard error with the line of its fault. Returns how many loaded.
    int LoadDats(const std::vector<std::string>& paths);
    // The popup menu of a right click, built anew each time.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Copies the selected rows as tab-separated text, titles first.
    void CopySelectedRows();
    // The list's geometry for a client area of the given size.
    static QRect ListGeometry(const QRect& current, const QSize& client);

    const FolderState& State() const { return state_; }
    ResultListView* ResultList() const { return list_; }
    ResultListModel* Model() const { return model_; }
    QLineEdit* PathBox() const { return pathBox_; }
    QPushButton* ChooseButton() const { return chooseButton_; }
    ProgressDialog* ActiveProgressDialog() const { return activeProgressDialog_; }
    QFileDialog* FolderChooser() const { return chooser_; }
    // True while a listing or a drop runs.
    bool Busy() const { return activeProgressDialog_ != nullptr; }

public slots:
    void OnPathBoxKillFocus();
    void OnResultListDoubleClick();
    void OnChooseFolderButton();
    void ShowContextMenu();
    void ShowAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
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
    bool FilterKey(QObject* watched, QKeyEvent* key);
    void ShowPathBoxText();
    void SelectFolderRow(std::string_view name);
    void OnFolderChosen(const std::optional<std::string>& chosen);
    void FitColumns();
    void SaveSettings();

    FolderState state_;
    DatIndex dats_;
    PosixDirectoryEnumerator posixDirectories_;
    DirectoryEnumerator* directories_;
    WindowSettings settings_;
    ResultListModel* model_;
    ResultListView* list_;
    QLineEdit* pathBox_;
    QPushButton* chooseButton_;
    QueuedRowSink* workerSink_;
    std::unique_ptr<ListSink> listSink_;
    FolderNavigator navigator_;
    ProgressDialog* activeProgressDialog_ = nullptr;
    QPointer<QFileDialog> chooser_;
    std::optional<std::optional<std::string>> pendingChoice_;  // a chooser answer that came during work
    bool closeWhenIdle_ = false;
};

}  // namespace tavrel
