#include "ui/progress_dialog.h"

#include <system_error>

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <climits>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "ui/dialog_units.h"
#include "ui/result_list_model.h"

namespace tavrel {

ProgressDialog::ProgressDialog(QWidget* owner) : QDialog(owner) {
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(tr("Working"));
    // A caption and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(units.Size(200, 70));
    // Not modal: the owner holds back its own input while work runs, and a
    // modal dialog would keep the window manager's close command from the
    // owner.
    setWindowModality(Qt::NonModal);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("countLabel"));
    count_->setGeometry(units.Rect(7, 6, 186, 9));
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("fileLabel"));
    file_->setGeometry(units.Rect(7, 17, 186, 9));
    stopping_ = new QLabel(tr("Stopping after the file being read"), this);
    stopping_->setObjectName(QStringLiteral("stoppingLabel"));
    stopping_->setGeometry(units.Rect(7, 28, 186, 9));
    stopping_->hide();

    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(units.Rect(75, 45, 50, 16));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::OnCancelButton);
    // Ctrl+Q quits from here as from the window: the owner's close stops the
    // work, and the window closes once it has stopped.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, [this] {
        if (parentWidget() != nullptr) parentWidget()->close();
    });
    ShowProgress();
}

ProgressDialog::~ProgressDialog() {
    if (WorkerThread.joinable()) WorkerThread.join();
}

void ProgressDialog::Run(Work work) {
    CancelRequested.store(0, std::memory_order_relaxed);
    QEventLoop loop;
    connect(this, &ProgressDialog::WorkerEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer appear;
    appear.setSingleShot(true);
    connect(&appear, &QTimer::timeout, this, [this] {
        ShowProgress();
        show();
        shown_ = true;
    });
    QTimer refresh;
    connect(&refresh, &QTimer::timeout, this, &ProgressDialog::ShowProgress);
    appear.start(kShowDelayMs);
    refresh.start(100);
    try {
        WorkerThread = std::thread([this, work] {
            work(CancelRequested, progress_);
            emit WorkerEnded();
        });
    } catch (const std::system_error&) {
        // No thread to be had (a process or thread limit): the work runs
        // here, the window waiting for it.
        work(CancelRequested, progress_);
        return;
    }
    loop.exec();
    WorkerThread.join();
    hide();
}

void ProgressDialog::ShowProgress() {
    const QLocale locale;
    const std::uint64_t total = progress_.Total();
    const auto done = static_cast<qulonglong>(progress_.EntriesDone());
    count_->setText(total > 0 ? tr("%1 of %Ln entries", nullptr, static_cast<int>(std::min<std::uint64_t>(total, INT_MAX)))
                                    .arg(locale.toString(std::min(done, static_cast<qulonglong>(total))))
                              : tr("%1 done").arg(locale.toString(done)));
    const QString name = ShowInvisibles(DecodeFileName(progress_.CurrentFile()));
    file_->setText(file_->fontMetrics().elidedText(name, Qt::ElideMiddle, file_->width()));
}

void ProgressDialog::OnCancelButton() {
    CancelRequested.store(1, std::memory_order_relaxed);
    cancel_->setEnabled(false);
    stopping_->show();
}

void ProgressDialog::reject() { OnCancelButton(); }

void ProgressDialog::closeEvent(QCloseEvent* event) {
    OnCancelButton();
    event->ignore();
    emit CloseRequested();
}

}  // namespace tavrel
