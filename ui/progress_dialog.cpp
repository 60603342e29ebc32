#include "ui/progress_dialog.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QPushButton>

#include "ui/dialog_units.h"

namespace tavrel {

ProgressDialog::ProgressDialog(QWidget* owner, std::function<void(const CancelFlag&)> work)
    : QDialog(owner), work_(std::move(work)) {
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(QStringLiteral("処理中"));
    // A caption and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(units.Size(131, 57));
    setModal(true);

    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(units.Rect(40, 21, 50, 16));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ProgressDialog::OnCancelButton);
}

ProgressDialog::~ProgressDialog() { WaitForWorker(); }

void ProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    CancelRequested.store(0, std::memory_order_relaxed);
    WorkerThread = std::thread([this] {
        work_(CancelRequested);
        // The worker's last step: end the modal run on the window's thread.
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    });
}

void ProgressDialog::WaitForWorker() {
    if (WorkerThread.joinable()) WorkerThread.join();
}

void ProgressDialog::OnCancelButton() { CancelRequested.store(1, std::memory_order_relaxed); }

void ProgressDialog::reject() { OnCancelButton(); }

void ProgressDialog::closeEvent(QCloseEvent* event) {
    OnCancelButton();
    event->ignore();
}

}  // namespace tavrel
