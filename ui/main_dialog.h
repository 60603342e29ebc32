// The main window: the path box, the "選択" button and the result list. It
// drives the listing, navigation and drop code of listing/ and shows their
// rows.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "listing/directory_enumeration.h"
#include "listing/folder_state.h"
#include "listing/navigation.h"
#include "listing/row_sink.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace tavrel {

class ProgressDialog;
class QueuedRowSink;
class ResultListModel;
class ResultListView;

class MainDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the folder that holds `executablePath` before returning, so the
    // first listing is complete before the window is first shown. Tests may
    // pass their own directory enumeration.
    explicit MainDialog(const std::string& executablePath, DirectoryEnumerator* directories = nullptr,
                        QWidget* parent = nullptr);
    ~MainDialog() override;

    void ScanCurrentFolder();
    // The drop handling for a list of URLs; returns the recognised count.
    int DropUrls(const QList<QUrl>& urls);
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

    void ShowPathBoxText();

    FolderState state_;
    PosixDirectoryEnumerator posixDirectories_;
    DirectoryEnumerator* directories_;
    ResultListModel* model_;
    ResultListView* list_;
    QLineEdit* pathBox_;
    QPushButton* chooseButton_;
    QueuedRowSink* workerSink_;
    std::unique_ptr<ListSink> listSink_;
    FolderNavigator navigator_;
    ProgressDialog* activeProgressDialog_ = nullptr;
};

}  // namespace tavrel
