// The small dialog of a listing or a drop under way, with one cancel button.
// The work runs on a worker thread at once; the dialog shows itself only
// when the work lasts longer than a moment (the owner takes no input
// meanwhile, yet still hears its close command), and then shows how many
// entries are done and which file is being read.
#pragma once

#include <QDialog>
#include <functional>
#include <thread>

#include "listing/scan_progress.h"
#include "listing/scan_worker.h"

class QLabel;
class QPushButton;

namespace tavrel {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    using Work = std::function<void(const CancelFlag&, ScanProgress&)>;

    // How long work may run before the dialog appears.
    static constexpr int kShowDelayMs = 300;

    explicit ProgressDialog(QWidget* owner);
    ~ProgressDialog() override;

    // Runs `work` on the worker thread and returns once that thread has
    // ended, handling the window's events meanwhile.
    void Run(Work work);

    CancelFlag CancelRequested{0};
    // True once the dialog has appeared (the work lasted more than a moment).
    bool WasShown() const { return shown_; }
    // The entries the work has done so far.
    std::uint64_t EntriesDone() const { return progress_.EntriesDone(); }
    // The entries to be done, 0 while not known.
    std::uint64_t EntriesInAll() const { return progress_.Total(); }

signals:
    void WorkerEnded();
    // The window manager asked the dialog to close (its close command,
    // Alt+F4): the work is cancelled and the owner is asked to close too.
    void CloseRequested();

public slots:
    // Asks the worker to stop after the file it is reading; the button is
    // disabled and says so.
    void OnCancelButton();
    // Escape and the window manager's close act as the cancel button: only
    // the worker's end closes the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowProgress();

    ScanProgress progress_;
    bool shown_ = false;
    std::thread WorkerThread;
    QLabel* count_;
    QLabel* file_;
    QLabel* stopping_;
    QPushButton* cancel_;
};

}  // namespace tavrel
