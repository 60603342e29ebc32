// The small modal dialog shown while a folder is listed, with one cancel
// button. It starts the scan worker's thread when it is shown and ends its
// modal run when the worker is done.
#pragma once

#include <QDialog>
#include <functional>
#include <thread>

#include "listing/scan_worker.h"

namespace tavrel {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    // `work` runs on the worker thread with this dialog's cancel flag.
    ProgressDialog(QWidget* owner, std::function<void(const CancelFlag&)> work);
    ~ProgressDialog() override;

    CancelFlag CancelRequested{0};
    // Waits until the worker thread has ended.
    void WaitForWorker();

public slots:
    void OnCancelButton();
    // Escape and the window manager's close act as the cancel button: only
    // the worker ends the dialog.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void(const CancelFlag&)> work_;
    std::thread WorkerThread;
    bool started_ = false;
};

}  // namespace tavrel
