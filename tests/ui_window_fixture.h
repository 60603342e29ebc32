// The real main window for tests, driven headless through real events:
// clicks and keys are sent to the window's widgets and dialogs, never slots
// called directly. A folder of images, waits and event helpers.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <fstream>
#include <functional>
#include <chrono>
#include <cstdio>
#include <thread>

#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "tests/listing_fakes.h"
#include "tests/rom_fixture.h"
#include "ui/about_dialog.h"
#include "ui/list_status_bar.h"
#include "ui/main_dialog.h"
#include "ui/path_text.h"
#include "ui/progress_dialog.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/translations.h"
#include "ui/window_settings.h"

namespace tavrel::uitest {

using testing::Bytes;
using testing::TempDir;
using Names = std::vector<std::string>;

// Waits until `condition` holds, handling events; false after 20 s.
template <typename Condition>
inline bool WaitUntil(Condition condition) {
    return QTest::qWaitFor(condition, 20000);
}

// Runs `action` once, from the event loop that is running when `condition`
// first holds (a nested loop of the window's included); never blocks.
class RunWhen : public QObject {
public:
    RunWhen(std::function<bool()> condition, std::function<void()> action)
        : condition_(std::move(condition)), action_(std::move(action)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (done || !condition_()) return;
            done = true;
            timer_.stop();
            action_();
        });
        timer_.start();
    }
    bool done = false;

private:
    std::function<bool()> condition_;
    std::function<void()> action_;
    QTimer timer_;
};

inline bool ProgressShown(const MainDialog& window) {
    return window.ActiveProgressDialog() != nullptr && window.ActiveProgressDialog()->isVisible();
}

inline AboutDialog* OpenAbout() { return qobject_cast<AboutDialog*>(QApplication::activeModalWidget()); }

inline QFileDialog* VisibleChooser() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

inline int VisibleChoosers() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible()) ++count;
    }
    return count;
}

// Counts how often a progress dialog was shown.
class ProgressShows : public QObject {
public:
    ProgressShows() { qApp->installEventFilter(this); }
    ~ProgressShows() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<ProgressDialog*>(watched) != nullptr) ++count;
        return false;
    }
};

// Holds the analysis on the worker thread: the analysis writes its
// "ROMSize" line through this stream, and the write waits until released.
class HeldDiagnostics {
public:
    HeldDiagnostics() {
        cookie_io_functions_t io{};
        io.write = [](void* self, const char*, size_t size) -> ssize_t {
            auto* held = static_cast<HeldDiagnostics*>(self);
            held->reached = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!held->released && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return static_cast<ssize_t>(size);
        };
        stream_ = fopencookie(this, "w", io);
        std::setvbuf(stream_, nullptr, _IONBF, 0);
        SetDiagnosticStream(stream_);
    }
    ~HeldDiagnostics() {
        released = true;
        SetDiagnosticStream(nullptr);
        std::fclose(stream_);
    }
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};

private:
    std::FILE* stream_;
};

// A directory enumeration that holds a listing at its third entry while
// `held` is set (20 s at most), so that a stop lands at a known place.
class HeldAtThirdEntry : public testing::HookedEnumerator {
public:
    HeldAtThirdEntry() {
        beforeNext = [this](int call) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (call == 3 && held && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
    }
    std::atomic<bool> held{false};
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        SetDiagnosticStream(nullptr);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel").clear();
        testing::HeaderFields fields;
        dir.Write("a.bin", testing::MakeRom(0x3000, fields));
        fields.systemType = "SEGA 32X";
        fields.domesticTitle = "\x83\x5A\x83\x4B";  // セガ in Shift-JIS
        fields.overseasTitle = "A VERY LONG OVERSEAS TITLE THAT DOES NOT FIT";
        dir.Write("b.32x", testing::MakeRom(0x1000, fields));
        dir.Write("notes.txt", testing::Bytes(3000, 'x'));
        dir.MakeFolder("sub");
        dir.Write("sub/c.bin", testing::MakeRom(0x1000));
        folder = dir.path().string();
    }
    void TearDown() override {
        SetDiagnosticStream(nullptr);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel").clear();
    }

    std::unique_ptr<MainDialog> Open(DirectoryEnumerator* directories = nullptr, const std::string& start = "") {
        auto window = std::make_unique<MainDialog>(start.empty() ? folder : start, directories);
        Show(*window);
        return window;
    }

    // Shows the window and waits for its first listing.
    static void Show(MainDialog& window) {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(WaitUntil([&] { return window.FirstListingDone() && !window.Busy(); }));
    }

    static Names Column0(const MainDialog& window) {
        Names names;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            names.push_back(std::string(window.Model()->CellBytes(row, 0)));
        }
        return names;
    }

    static void ClickRow(MainDialog& window, int row) {
        ResultListView* list = window.ResultList();
        const QRect rect = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static void DoubleClickRow(MainDialog& window, int row) {
        ClickRow(window, row);
        const QRect rect = window.ResultList()->visualRect(window.ResultList()->model()->index(row, 1));
        QTest::mouseDClick(window.ResultList()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Clicks into the path box, replaces its text by typing, and leaves it
    // with `key` (Tab or Enter).
    static void TypeFolder(MainDialog& window, const QString& text, Qt::Key key) {
        QLineEdit* box = window.PathBox();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, key);
    }

    static void ClickTitle(MainDialog& window, int column) {
        QHeaderView* header = window.ResultList()->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    static void Drop(MainDialog& window, const QList<QUrl>& urls) {
        // A drag enters the window first, then the drop lands on it.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        // The drop is handled once its event has returned.
        QTest::qWait(20);
        ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
    }

    QUrl Url(const std::string& name) const { return QUrl::fromLocalFile(QString::fromStdString(folder + "/" + name)); }

    TempDir dir;
    std::string folder;
    // The window's own texts are checked in Japanese, the original's
    // language; WindowLanguage checks English too.
    std::unique_ptr<Translations> language = std::make_unique<Translations>(QStringList{QStringLiteral("ja-JP")});
};

}  // namespace tavrel::uitest
