// The real main window, driven headless.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <thread>

#include "analysis/diagnostics.h"
#include "tests/listing_fakes.h"
#include "tests/rom_fixture.h"
#include "ui/about_dialog.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"

namespace tavrel {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        SetDiagnosticStream(nullptr);
        testing::HeaderFields fields;
        dir.Write("a.bin", testing::MakeRom(0x1000, fields));
        fields.systemType = "SEGA 32X";
        fields.domesticTitle = "\x83\x5A\x83\x4B";  // セガ in Shift-JIS
        fields.overseasTitle = "A VERY LONG OVERSEAS TITLE THAT DOES NOT FIT";
        dir.Write("b.32x", testing::MakeRom(0x1000, fields));
        dir.Write("notes.txt", testing::Bytes(3000, 'x'));
        dir.MakeFolder("sub");
        dir.Write("sub/c.bin", testing::MakeRom(0x1000));
        folder = dir.path().string();
    }
    void TearDown() override { SetDiagnosticStream(stdout); }

    std::unique_ptr<MainDialog> Open(DirectoryEnumerator* directories = nullptr) {
        auto window = std::make_unique<MainDialog>(folder + "/tavrel", directories);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static Names Column0(const MainDialog& window) {
        Names names;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            names.push_back(window.Model()->CellText(row, 0).toStdString());
        }
        return names;
    }

    static void DoubleClickRow(MainDialog& window, int row) {
        ResultListView* list = window.ResultList();
        const QRect rect = list->visualRect(window.Model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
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
    }

    TempDir dir;
    std::string folder;
};

TEST_F(Window, FirstListingBeforeTheWindowIsShown) {
    MainDialog window(folder + "/tavrel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Column0(window), (Names{"..", "sub", "a.bin", "b.32x"}));
    std::vector<int> images;
    for (int row = 0; row < window.Model()->rowCount(); ++row) images.push_back(window.Model()->ImageOf(row));
    EXPECT_EQ(images, (std::vector<int>{5, 1, 2, 3}));
    EXPECT_EQ(window.PathBox()->text().toStdString(), folder);
    EXPECT_EQ(window.State().ListedFolder, folder);
    EXPECT_EQ(window.Model()->CellText(3, 5), QStringLiteral("セガ"));
    EXPECT_EQ(window.Model()->data(window.Model()->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull(), false);
    EXPECT_EQ(window.ActiveProgressDialog(), nullptr) << "the progress dialog is gone";
}

TEST_F(Window, LayoutTitlesAndColumns) {
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavrel alpha.1"));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->ChooseButton()->text(), QStringLiteral("選択"));
    EXPECT_FALSE(window->ChooseButton()->isDefault());
    EXPECT_FALSE(window->ChooseButton()->autoDefault());
    EXPECT_EQ(window->PathBox()->nextInFocusChain(), window->ResultList());
    EXPECT_EQ(window->focusWidget(), window->PathBox());
    QHeaderView* header = window->ResultList()->header();
    ASSERT_EQ(header->count(), 21);
    EXPECT_EQ(header->sectionSize(0), 200);
    for (int column = 1; column < 21; ++column) EXPECT_EQ(header->sectionSize(column), 75);
    EXPECT_EQ(window->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("FileName"));
    EXPECT_EQ(window->Model()->headerData(20, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("CRC32"));
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_FALSE(window->ResultList()->isSortingEnabled());
    EXPECT_FALSE(window->ResultList()->rootIsDecorated());
    EXPECT_EQ(window->ResultList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(window->ResultList()->selectionBehavior(), QAbstractItemView::SelectRows);
}

// Dragging the divider after a column's title changes its width only for
// columns after the first.
TEST_F(Window, FirstColumnCannotBeResized) {
    auto window = Open();
    QHeaderView* header = window->ResultList()->header();
    auto drag = [&](int column) {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, y), header->viewport()->mapToGlobal(QPointF(edge + 40, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    };
    drag(0);
    EXPECT_EQ(header->sectionSize(0), 200);
    drag(1);
    EXPECT_GT(header->sectionSize(1), 75);
}

TEST_F(Window, DoubleClicksEnterFoldersAndGoUp) {
    auto window = Open();
    DoubleClickRow(*window, 1);  // "sub"
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    EXPECT_EQ(Column0(*window), (Names{"..", "c.bin"}));
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder + "/sub");
    DoubleClickRow(*window, 1);  // a file row: nothing
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    DoubleClickRow(*window, 0);  // ".."
    EXPECT_EQ(window->State().ListedFolder, folder);
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"}));
}

TEST_F(Window, LeavingThePathBoxListsATypedFolder) {
    auto window = Open();
    auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(window->PathBox(), &out);
    };
    window->PathBox()->setText(QString::fromStdString(folder + "/sub"));
    leave();
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    EXPECT_EQ(Column0(*window), (Names{"..", "c.bin"}));
    // The same text again does nothing: the rows stay even when changed.
    window->Model()->DeleteAllRows();
    leave();
    EXPECT_EQ(window->Model()->rowCount(), 0);
    window->PathBox()->setText(QString::fromStdString(folder + "/missing"));
    leave();
    EXPECT_EQ(Column0(*window), (Names{".."}));
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder + "/missing");
}

TEST_F(Window, FolderChooserLeavesTheWindowUsable) {
    auto window = Open();
    auto chooser = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
        }
        return static_cast<QFileDialog*>(nullptr);
    };
    QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
    QFileDialog* dialog = chooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window stays usable";
    EXPECT_TRUE(window->isEnabled());
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(window->State().ListedFolder, folder) << "cancelling changes nothing";

    QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
    dialog = chooser();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(folder));
    dialog->selectFile(QString::fromStdString(folder + "/sub"));
    static_cast<QDialog*>(dialog)->accept();
    QApplication::processEvents();
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    EXPECT_EQ(Column0(*window), (Names{"..", "c.bin"}));
}

TEST_F(Window, DroppedFilesReplaceTheRows) {
    auto window = Open();
    const QUrl none = QUrl::fromLocalFile(QString::fromStdString(folder + "/notes.txt"));
    const QUrl a = QUrl::fromLocalFile(QString::fromStdString(folder + "/a.bin"));
    const QUrl b = QUrl::fromLocalFile(QString::fromStdString(folder + "/b.32x"));
    const QUrl sub = QUrl::fromLocalFile(QString::fromStdString(folder + "/sub"));

    Drop(*window, {none, sub, QUrl(QStringLiteral("https://example.invalid/a.bin"))});
    EXPECT_EQ(window->Model()->rowCount(), 4) << "nothing recognised changes nothing";
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder);

    Drop(*window, {none, a, b});
    EXPECT_EQ(Column0(*window), (Names{folder + "/a.bin", folder + "/b.32x"}));
    EXPECT_EQ(window->Model()->CellText(0, 1), QStringLiteral("File"));
    EXPECT_EQ(window->Model()->ImageOf(1), 3);
    EXPECT_EQ(window->PathBox()->text(), QString());
    EXPECT_EQ(window->State().ListedFolder, "");
    EXPECT_EQ(window->State().CurrentFolder, folder);

    Drop(*window, {sub, a});
    EXPECT_EQ(Column0(*window), (Names{folder + "/a.bin"}));
}

TEST_F(Window, EnterAndEscapeDoNothing) {
    auto window = Open();
    window->PathBox()->setText(QString::fromStdString(folder + "/sub"));
    for (QWidget* target : {static_cast<QWidget*>(window->PathBox()), static_cast<QWidget*>(window->ResultList()),
                            static_cast<QWidget*>(window.get())}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->State().ListedFolder, folder) << "Enter does not take the typed path";
    window->close();
    EXPECT_FALSE(window->isVisible()) << "the close command does end it";
}

TEST_F(Window, ContextMenuHasFourItemsThatChangeNothing) {
    auto window = Open();
    QStringList texts;
    QList<QVariant> commands;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            texts << action->text();
            commands << action->data();
        }
        menu->actions().at(2)->trigger();
        menu->close();
    });
    window->ShowContextMenu();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ﾘﾈｰﾑ(日本語)"), QStringLiteral("ﾘﾈｰﾑ(英語)"), QStringLiteral("分割"),
                                  QStringLiteral("結合")}));
    EXPECT_EQ(commands, (QList<QVariant>{32773, 32774, 32771, 32772}));
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"}));
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder);

    // A right click in the list asks for the same menu.
    bool asked = false;
    QObject::connect(window->ResultList(), &QWidget::customContextMenuRequested, [&] { asked = true; });
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 10), window->ResultList()->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(window->ResultList()->viewport(), &right);
    EXPECT_TRUE(asked);
}

TEST_F(Window, F1OpensTheAboutBox) {
    auto window = Open();
    QString title, text;
    bool closedByEscape = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        text = about->findChild<QLabel*>(QStringLiteral("aboutText"))->text();
        QTest::keyClick(about, Qt::Key_Escape);
        closedByEscape = !about->isVisible();
    });
    QTest::keyClick(window->ResultList(), Qt::Key_F1);
    EXPECT_EQ(title, QStringLiteral("Halvane1のﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(text, QStringLiteral("Halvane1 Version 1.0"));
    EXPECT_TRUE(closedByEscape);

    bool closedByEnter = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        QTest::keyClick(about, Qt::Key_Return);
        closedByEnter = !about->isVisible();
    });
    window->ShowAbout();
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Window, CancellingAScan) {
    for (const bool escape : {false, true}) {
        // The scan is held at its third entry until cancel has been pressed,
        // so the stop lands at a known place.
        std::atomic<bool> pressed{true};  // the first listing runs through
        testing::HookedEnumerator held;
        held.beforeNext = [&](int call) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (call == 3 && !pressed && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        auto window = Open(&held);
        pressed = false;
        QTimer::singleShot(0, [&] {
            ProgressDialog* progress = window->ActiveProgressDialog();
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->windowTitle(), QStringLiteral("処理中"));
            EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint);
            if (escape) {
                QTest::keyClick(progress, Qt::Key_Escape);
                EXPECT_TRUE(progress->isVisible()) << "Escape only asks the worker to stop";
            } else {
                auto* button = progress->findChild<QPushButton*>(QStringLiteral("cancelButton"));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), QStringLiteral("ｷｬﾝｾﾙ"));
                button->click();
            }
            pressed = true;
        });
        window->PathBox()->setText(QString::fromStdString(folder + "/"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(window->PathBox(), &out);
        // Entries ".", ".." and then the hold: the third entry ("a.bin", a
        // file) ends the folder pass, so only the parent row stays.
        EXPECT_EQ(Column0(*window), (Names{".."})) << (escape ? "Escape" : "button");
        EXPECT_EQ(window->State().ListedFolder, folder + "/");
        EXPECT_EQ(window->PathBox()->text().toStdString(), folder + "/");
        EXPECT_EQ(window->ActiveProgressDialog(), nullptr);
    }
}

TEST_F(Window, BadNamesShowReadably) {
    TempDir names;
    for (const char* name : {"bad\xff.bin", "tab\there.bin", "new\nline.bin"}) names.Write(name, testing::MakeRom(0x1000));
    MainDialog window(names.path().string() + "/tavrel");
    EXPECT_EQ(window.Model()->CellText(1, 0), QStringLiteral("bad\uFFFD.bin"));
    EXPECT_EQ(window.Model()->CellText(2, 0), QStringLiteral("new\u240Aline.bin"));
    EXPECT_EQ(window.Model()->CellText(3, 0), QStringLiteral("tab\u2409here.bin"));
    // What is shown is only a picture of the name: the row keeps its bytes.
    EXPECT_EQ(window.Model()->CellBytes(3, 0), "tab\there.bin");
}

TEST_F(Window, ResizingKeepsTheListsCorner) {
    const QRect spans = MainDialog::ListGeometry(QRect(0, 60, 10, 10), QSize(800, 600));
    EXPECT_EQ(spans, QRect(0, 60, 800, 540));
    EXPECT_EQ(MainDialog::ListGeometry(QRect(4, 60, 10, 10), QSize(800, 600)), QRect(4, 60, 792, 536));
    const QRect tiny = MainDialog::ListGeometry(QRect(4, 60, 10, 10), QSize(5, 30));
    EXPECT_EQ(tiny.width(), 0);
    EXPECT_EQ(tiny.height(), 0);

    auto window = Open();
    const int top = window->ResultList()->geometry().top();
    window->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->ResultList()->geometry(), QRect(0, top, 900, 700 - top));
}

TEST_F(Window, CopyAndTooltips) {
    auto window = Open();
    ResultListView* list = window->ResultList();
    list->selectionModel()->select(window->Model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(window->Model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FileName\tType\tFileSize")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("a.bin\tFile\t4096\t")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\tセガ\t")));

    // A cell whose text does not fit shows it whole as a tooltip.
    const QRect cell = list->visualRect(window->Model()->index(3, 6));
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A VERY LONG OVERSEAS TITLE THAT DOES NOT FIT"));
    const QRect shortCell = list->visualRect(window->Model()->index(3, 1));
    QHelpEvent quiet(QEvent::ToolTip, shortCell.center(), list->viewport()->mapToGlobal(shortCell.center()));
    QApplication::sendEvent(list->viewport(), &quiet);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

}  // namespace
}  // namespace tavrel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
