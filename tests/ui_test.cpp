// The main window's behaviour, driven through real events.
#include <QScreen>
#include <QScrollBar>

#include "tests/ui_window_fixture.h"
#include "ui/dialog_units.h"

namespace tavrel {
namespace {

using namespace uitest;

// The window shows at once, at two thirds of the screen at least its first
// size; its first listing runs after, the progress dialog over it counting
// the entries done of those the folder holds.
TEST_F(Window, TheWindowShowsBeforeItsFirstListing) {
    std::atomic<int> passes{0};
    std::atomic<bool> held{true};
    testing::HookedEnumerator entries;
    entries.beforeNext = [&](int call) {
        if (call == 1) ++passes;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (passes == 2 && call == 3 && held && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    MainDialog window(folder, &entries);
    EXPECT_EQ(window.Model()->rowCount(), 0) << "nothing is listed before the window shows";
    EXPECT_EQ(window.PathBox()->text().toStdString(), folder);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(window.width(), screen.width() * 2 / 3 - 1);
    EXPECT_GE(window.width(), DialogUnits(window.font()).Size(470, 313).width());
    // What the progress dialog says, seen from the listing's own loop.
    QString counted;
    bool windowShown = false;
    RunWhen look([&] { return ProgressShown(window) && passes == 2; }, [&] {
        windowShown = window.isVisible();
        QTest::qWait(150);  // a refresh of the count
        counted = window.ActiveProgressDialog()->findChild<QLabel*>(QStringLiteral("countLabel"))->text();
        held = false;
    });
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return look.done; }));
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(counted, QStringLiteral("4 件中 1 件"));
    ASSERT_TRUE(WaitUntil([&] { return window.FirstListingDone() && !window.Busy(); }));
    EXPECT_EQ(Column0(window), (Names{"..", "sub", "a.bin", "b.32x"}));
    std::vector<int> images;
    for (int row = 0; row < window.Model()->rowCount(); ++row) images.push_back(window.Model()->ImageOf(row));
    EXPECT_EQ(images, (std::vector<int>{5, 1, 2, 3}));
    EXPECT_EQ(window.PathBox()->text().toStdString(), folder);
    EXPECT_EQ(window.State().ListedFolder, folder);
    EXPECT_EQ(window.Model()->CellText(3, 5), QStringLiteral("セガ"));
    EXPECT_EQ(window.Model()->data(window.Model()->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull(), false);
}

TEST_F(Window, LayoutTitlesAndColumns) {
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavrel ") + QStringLiteral(TAVREL_VERSION));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->isModal()) << "a normal top-level window";
    EXPECT_EQ(window->ChooseButton()->text(), QStringLiteral("選択"));
    EXPECT_FALSE(window->ChooseButton()->isDefault());
    EXPECT_FALSE(window->ChooseButton()->autoDefault());
    EXPECT_EQ(window->PathBox()->nextInFocusChain(), window->ResultList());
    EXPECT_EQ(window->focusWidget(), window->PathBox());
    QHeaderView* header = window->ResultList()->header();
    ASSERT_EQ(header->count(), 21);
    EXPECT_EQ(header->sectionSize(0), 200);
    EXPECT_EQ(window->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("FileName"));
    EXPECT_EQ(window->Model()->headerData(20, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("CRC32"));
    EXPECT_TRUE(header->sectionsClickable());
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "listed order";
    EXPECT_FALSE(window->ResultList()->rootIsDecorated());
    EXPECT_EQ(window->ResultList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(window->ResultList()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(window->ResultList()->textElideMode(), Qt::ElideMiddle);

    // At its smallest the window still shows the whole "選択" button.
    window->resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(window->width(), window->ChooseButton()->geometry().right());
    EXPECT_GE(window->height(), window->ChooseButton()->geometry().bottom());
}

// Every column from Type on is at least as wide as its longest text, never
// under 75 px and at most half the window; FileName keeps 200 px.
TEST_F(Window, ColumnsFitTheirTexts) {
    testing::HeaderFields fields;
    fields.memo = std::string(40, 'W');
    dir.Write("wide.bin", testing::MakeRom(0x1000, fields));
    auto window = Open();
    window->resize(700, 500);
    ResultListView* list = window->ResultList();
    QHeaderView* header = list->header();
    // Listing again fits the columns to the new window.
    DoubleClickRow(*window, 1);
    DoubleClickRow(*window, 0);
    ASSERT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x", "wide.bin"}));
    EXPECT_EQ(header->sectionSize(0), 200);
    const QFontMetrics metrics = list->fontMetrics();
    for (int column = 1; column < 21; ++column) {
        int widest = 0;
        for (int row = 0; row < window->Model()->rowCount(); ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(window->Model()->CellText(row, column)));
        }
        const int width = header->sectionSize(column);
        EXPECT_GE(width, 75) << column;
        EXPECT_LE(width, std::max(75, window->width() / 2)) << column;
        if (widest < window->width() / 2 - 20) {
            EXPECT_GT(width, widest) << "column " << column << " cuts its text";
        }
    }
    const int memo = 16;
    EXPECT_EQ(header->sectionSize(memo), window->width() / 2) << "a very long text is capped at half the window";
    EXPECT_EQ(header->sectionSize(1), 75) << "\"Folder\" and \"File\" fit in 75 px";
}

// Dragging the divider after a column's title changes its width only for
// columns after the first; a dragged width is remembered and wins over the
// fitted one, in this window and the next.
TEST_F(Window, DraggedWidthsAreKeptAndRemembered) {
    auto window = Open();
    QHeaderView* header = window->ResultList()->header();
    auto drag = [&](int column, int by) {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + by / 2, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + by, y), header->viewport()->mapToGlobal(QPointF(edge + by, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
    };
    drag(0, 40);
    EXPECT_EQ(header->sectionSize(0), 200);
    const int before = header->sectionSize(6);
    drag(6, -40);  // CartnameE, narrower than its text
    const int chosen = header->sectionSize(6);
    EXPECT_LT(chosen, before);
    DoubleClickRow(*window, 1);  // list again
    EXPECT_EQ(header->sectionSize(6), chosen) << "the user's width wins";
    window->close();
    window.reset();

    auto next = Open();
    EXPECT_EQ(next->ResultList()->header()->sectionSize(6), chosen) << "remembered";
    EXPECT_EQ(WindowSettings().ColumnWidths().value(6), chosen);
}

TEST_F(Window, MouseAndKeysMoveBetweenFolders) {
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
    EXPECT_EQ(window->ResultList()->FirstSelectedRow(), 1) << "the folder left is selected";

    ResultListView* list = window->ResultList();
    // Enter on the selected folder row enters it; Enter on a file row does
    // nothing; Backspace goes up.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    ClickRow(*window, 1);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(window->State().ListedFolder, folder);
    EXPECT_EQ(list->FirstSelectedRow(), 1);
    // Alt+Up goes up too, and selects the folder left in its parent.
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(window->State().ListedFolder, dir.path().parent_path().string());
    const int selected = list->FirstSelectedRow();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(std::string(window->Model()->CellBytes(selected, 0)), dir.path().filename().string());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Window, TypedFoldersAreListedOnEnterOrLeavingTheBox) {
    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("en-US")});
    auto window = Open();
    TypeFolder(*window, QString::fromStdString(folder + "/sub"), Qt::Key_Return);
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    EXPECT_EQ(Column0(*window), (Names{"..", "c.bin"}));
    EXPECT_TRUE(window->PathBox()->hasFocus()) << "Enter leaves the focus in the box";
    // The same text again does nothing: the rows stay even when changed.
    window->Model()->DeleteAllRows();
    QTest::keyClick(window->PathBox(), Qt::Key_Return);
    QTest::keyClick(window->PathBox(), Qt::Key_Tab);
    EXPECT_EQ(window->Model()->rowCount(), 0);
    // "~" and "~/..." as a shell expands them.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(folder));
    TypeFolder(*window, QStringLiteral("~/sub"), Qt::Key_Return);
    TypeFolder(*window, QStringLiteral("~"), Qt::Key_Return);
    qputenv("HOME", home);
    EXPECT_EQ(window->State().ListedFolder, folder);
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder);
    const Names listed = Column0(*window);
    ASSERT_EQ(listed, (Names{"..", "sub", "a.bin", "b.32x"}));
    // A mistyped folder keeps the rows and the folder listed; the box keeps
    // the text to mend and the status bar says why.
    TypeFolder(*window, QString::fromStdString(folder + "/missing"), Qt::Key_Tab);
    EXPECT_EQ(window->State().ListedFolder, folder);
    EXPECT_EQ(Column0(*window), listed);
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder + "/missing");
    EXPECT_TRUE(window->StatusBar()->CountsText().startsWith(
        QString::fromStdString("No such folder: " + folder + "/missing — the list shows " + folder)))
        << window->StatusBar()->CountsText().toStdString();
    TypeFolder(*window, QString::fromStdString(folder + "/a.bin"), Qt::Key_Return);
    EXPECT_TRUE(window->StatusBar()->CountsText().startsWith(QString::fromStdString("Not a folder: " + folder + "/a.bin")));
    EXPECT_TRUE(window->isVisible());
    // The folder remembered is the last one listed.
    window->close();
    EXPECT_EQ(WindowSettings().LastFolder(), folder);
}

// A folder whose name is not UTF-8 keeps its bytes through the path box,
// left unedited or edited.
TEST_F(Window, PathBoxKeepsTheBytesOfNames) {
    const std::string sjis = "\x83\x5A\x83\x4B-roms";  // セガ-roms in Shift-JIS
    dir.MakeFolder(sjis);
    dir.MakeFolder(sjis + "/inner");
    dir.Write(sjis + "/x.bin", testing::MakeRom(0x1000));
    auto window = Open();
    const int row = [&] {
        for (int r = 0; r < window->Model()->rowCount(); ++r) {
            if (window->Model()->CellBytes(r, 0) == sjis) return r;
        }
        return -1;
    }();
    ASSERT_GE(row, 0);
    DoubleClickRow(*window, row);
    ASSERT_EQ(window->State().ListedFolder, folder + "/" + sjis);
    ASSERT_EQ(Column0(*window), (Names{"..", "inner", "x.bin"}));
    QTest::mouseClick(window->PathBox(), Qt::LeftButton);
    QTest::keyClick(window->PathBox(), Qt::Key_Tab);
    EXPECT_EQ(window->State().ListedFolder, folder + "/" + sjis) << "an unedited box lists nothing else";
    EXPECT_EQ(Column0(*window), (Names{"..", "inner", "x.bin"}));

    QTest::mouseClick(window->PathBox(), Qt::LeftButton);
    QTest::keyClick(window->PathBox(), Qt::Key_End);
    QTest::keyClicks(window->PathBox(), QStringLiteral("/inner"));
    QTest::keyClick(window->PathBox(), Qt::Key_Return);
    EXPECT_EQ(window->State().ListedFolder, folder + "/" + sjis + "/inner");
    EXPECT_EQ(Column0(*window), (Names{".."})) << "the edited text still names the real folder";

    for (const std::string& bytes : {std::string("plain/ascii"), std::string("\xe3\x82\xbb/\xff\x80/a\xe3\x82")}) {
        EXPECT_EQ(TextToPath(PathToText(bytes)), bytes);
    }
}

TEST_F(Window, FolderChooserTakesInputAndStaysSingle) {
    auto window = Open();
    QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
    QFileDialog* chooser = VisibleChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window stays usable";
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(chooser->directory().absolutePath().toStdString(), folder) << "opens at the listed folder";
    // Qt's own texts are Japanese, like the window's captions.
    auto* buttons = chooser->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

    // A second click brings the same chooser forward instead of a new one.
    QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
    EXPECT_EQ(VisibleChoosers(), 1);
    EXPECT_EQ(VisibleChooser(), chooser);

    // Escape cancels: nothing changes.
    QTest::keyClick(chooser, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return VisibleChooser() == nullptr; }));
    EXPECT_EQ(window->State().ListedFolder, folder);

    // Typing a folder's name and pressing Enter chooses it.
    QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
    chooser = VisibleChooser();
    ASSERT_NE(chooser, nullptr);
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("sub"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return window->State().ListedFolder == folder + "/sub"; }));
    EXPECT_EQ(Column0(*window), (Names{"..", "c.bin"}));
    EXPECT_TRUE(WaitUntil([] { return VisibleChooser() == nullptr; }));
}

TEST_F(Window, DroppedFilesReplaceTheRows) {
    auto window = Open();
    Drop(*window, {Url("notes.txt"), Url("sub"), QUrl(QStringLiteral("https://example.invalid/a.bin"))});
    EXPECT_EQ(window->Model()->rowCount(), 4) << "nothing recognised changes nothing";
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder);

    Drop(*window, {Url("notes.txt"), Url("a.bin"), Url("b.32x")});
    EXPECT_EQ(Column0(*window), (Names{folder + "/a.bin", folder + "/b.32x"}));
    EXPECT_EQ(window->Model()->CellText(0, 1), QStringLiteral("File"));
    EXPECT_EQ(window->Model()->ImageOf(1), 3);
    EXPECT_EQ(window->PathBox()->text(), QString());
    EXPECT_EQ(window->State().ListedFolder, "");
    EXPECT_EQ(window->State().CurrentFolder, folder);

    Drop(*window, {Url("sub"), Url("a.bin")});
    EXPECT_EQ(Column0(*window), (Names{folder + "/a.bin"}));

    // A name that is not UTF-8 is dropped with its bytes.
    const std::string odd = dir.Write("odd\xff.bin", testing::MakeRom(0x1000));
    Drop(*window, {QUrl::fromEncoded("file://" + QByteArray(odd.data()).toPercentEncoding("/"))});
    EXPECT_EQ(Column0(*window), (Names{odd}));
}

// A drop is analysed off the window's thread: the window keeps handling
// events, the progress dialog comes after a moment naming the file, the
// window takes no input meanwhile, and Escape stops after the current file.
TEST_F(Window, DropsRunOffTheWindowsThread) {
    auto window = Open();
    ProgressShows shows;
    HeldDiagnostics held;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const auto fileLabel = [&] {
        return window->ActiveProgressDialog()->findChild<QLabel*>(QStringLiteral("fileLabel"))->text();
    };
    RunWhen check(
        [&] { return held.reached && ProgressShown(*window) && fileLabel().endsWith(QStringLiteral("a.bin")); },
        [&] {
            EXPECT_GT(ticks, 10) << "the window's thread runs on";
            // Input to the window is not taken; Escape on it stops the drop.
            ClickRow(*window, 2);
            EXPECT_EQ(window->ResultList()->FirstSelectedRow(), -1);
            QTest::keyClick(window->ResultList(), Qt::Key_Escape);
            ProgressDialog* progress = window->ActiveProgressDialog();
            EXPECT_FALSE(progress->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());
            EXPECT_TRUE(progress->findChild<QLabel*>(QStringLiteral("stoppingLabel"))->isVisible());
            held.released = true;
        });
    Drop(*window, {Url("a.bin"), Url("b.32x")});
    EXPECT_TRUE(check.done);
    EXPECT_EQ(shows.count, 1);
    EXPECT_EQ(Column0(*window), (Names{folder + "/a.bin"})) << "stopped after the file being read";
    EXPECT_FALSE(window->Busy());
}

// With a DAT the list gets the DAT column; a DAT dropped on the window is
// loaded, fills the column for the listed folder, and is remembered.
TEST_F(Window, DatFilesAddTheDatColumn) {
    std::ifstream file(folder + "/a.bin", std::ios::binary);
    const Bytes a((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X",
                  static_cast<unsigned>(~Crc32Update(a.data(), static_cast<std::int64_t>(a.size()), 0xFFFFFFFFu)));
    const std::string text = "game ( name \"Game A\" rom ( name a.bin size " + std::to_string(a.size()) + " crc " +
                             crc + " ) )\n";
    TempDir dats;
    const std::string dat = dats.Write("set.dat", Bytes(text.begin(), text.end()));

    auto plain = Open();
    EXPECT_EQ(plain->Model()->columnCount(), 21) << "no DAT, no DAT column";
    Drop(*plain, {QUrl::fromLocalFile(QString::fromStdString(dat))});
    // The DAT is read in the background, then its column filled.
    ASSERT_TRUE(WaitUntil([&] { return plain->Model()->columnCount() == 22 && !plain->Busy(); }));
    EXPECT_EQ(plain->Model()->headerData(21, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("DAT"));
    EXPECT_EQ(Column0(*plain), (Names{"..", "sub", "a.bin", "b.32x"}));
    EXPECT_EQ(plain->Model()->CellText(2, 21), QStringLiteral("Ok(Game A)"));
    EXPECT_EQ(plain->Model()->CellText(3, 21), QStringLiteral("Unknown"));
    EXPECT_EQ(WindowSettings().RememberedDats(), (std::vector<std::string>{dat}));
    plain->close();
    plain.reset();

    // The next window loads it again; a DAT given to it that cannot be read
    // is passed over.
    const std::string bad = dats.Write("bad.dat", Bytes{'(', ')'});
    WindowStart start;
    start.datFiles = {bad};
    MainDialog next(folder, nullptr, start);
    Show(next);
    EXPECT_EQ(Column0(next), (Names{"..", "sub", "a.bin", "b.32x"}));
    ASSERT_TRUE(WaitUntil([&] { return next.Model()->columnCount() == 22 && !next.Busy() && !next.DatsLoading(); }));
    EXPECT_EQ(next.Model()->CellText(2, 21), QStringLiteral("Ok(Game A)"));
}

TEST_F(Window, EnterAndEscapeNeverCloseTheWindow) {
    auto window = Open();
    for (QWidget* target : {static_cast<QWidget*>(window->PathBox()), static_cast<QWidget*>(window->ResultList()),
                            static_cast<QWidget*>(window.get())}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->State().ListedFolder, folder);
    window->close();
    EXPECT_FALSE(window->isVisible()) << "the close command does end it";
}

TEST_F(Window, SortingByAColumnTitle) {
    auto window = Open();
    ClickTitle(*window, 2);  // FileSize, as a number: 4096 before 12288
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "b.32x", "a.bin"}));
    EXPECT_EQ(window->ResultList()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickTitle(*window, 2);
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"})) << "again reverses; folders stay on top";
    ClickTitle(*window, 4);  // SEGA_ID as text
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "b.32x", "a.bin"}));
    // Selection follows its row.
    ClickRow(*window, 3);
    ClickTitle(*window, 4);
    EXPECT_EQ(std::string(window->Model()->CellBytes(window->ResultList()->FirstSelectedRow(), 0)), "a.bin");
    // A new listing starts in listed order.
    DoubleClickRow(*window, 1);
    DoubleClickRow(*window, 0);
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"}));
    EXPECT_EQ(window->ResultList()->header()->sortIndicatorSection(), -1);
}

TEST_F(Window, GeometryAndLastFolderAreRemembered) {
    auto window = Open();
    window->resize(900, 600);
    DoubleClickRow(*window, 1);
    window->close();
    EXPECT_EQ(WindowSettings().LastFolder(), folder + "/sub");
    window.reset();
    auto next = Open();
    EXPECT_EQ(next->size(), QSize(900, 600));
    // After a drop the folder listed before it is remembered.
    Drop(*next, {Url("a.bin")});
    next->close();
    EXPECT_EQ(WindowSettings().LastFolder(), folder);
}

// The four commands that carry nothing out are shown disabled, in their
// order; the commands that work follow a separator.
TEST_F(Window, ContextMenuTellsWhatWorks) {
    auto window = Open();
    QStringList texts;
    QList<QVariant> commands;
    QList<bool> enabled;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            commands << action->data();
            enabled << action->isEnabled();
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QPoint at = window->ResultList()->viewport()->rect().center();
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, window->ResultList()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(window->ResultList()->viewport(), &right);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ﾘﾈｰﾑ(日本語)"), QStringLiteral("ﾘﾈｰﾑ(英語)"), QStringLiteral("分割"),
                                  QStringLiteral("結合"), QStringLiteral("-"), QStringLiteral("詳細…"), QStringLiteral("コピー"),
                                  QStringLiteral("パスをコピー"), QStringLiteral("格納フォルダを開く"),
                                  QStringLiteral("一覧を名前を付けて保存…"), QStringLiteral("見つからないゲーム…"),
                                  QStringLiteral("DAT 一覧…")}));
    EXPECT_EQ(commands.mid(0, 4), (QList<QVariant>{32773, 32774, 32771, 32772}));
    // Nothing selected: only saving the list and the DATs work; no DAT, no
    // missing games.
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, true, false, false, false, false, true, false, true}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"}));
    EXPECT_EQ(window->PathBox()->text().toStdString(), folder);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // With a row selected, its commands are offered; the keyboard passes
    // over the disabled items: Down three times and Enter choose Copy path.
    ClickRow(*window, 2);
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        enabled.clear();
        for (QAction* action : menu->actions()) enabled << action->isEnabled();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QApplication::sendEvent(window->ResultList()->viewport(), &right);
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, true, true, true, true, true, true, false, true}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(folder + "/a.bin\n"));
}

TEST_F(Window, F1OpensTheAboutBox) {
    auto window = Open();
    QString title, text;
    bool closedByEscape = false;
    RunWhen escape([] { return OpenAbout() != nullptr; }, [&] {
        AboutDialog* about = OpenAbout();
        title = about->windowTitle();
        text = about->findChild<QLabel*>(QStringLiteral("aboutText"))->text();
        QTest::keyClick(about, Qt::Key_Escape);
        closedByEscape = !about->isVisible();
    });
    QTest::keyClick(window->ResultList(), Qt::Key_F1);
    EXPECT_TRUE(escape.done);
    EXPECT_EQ(title, QStringLiteral("Tavrelのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(text, QStringLiteral("Tavrel Version ") + QStringLiteral(TAVREL_VERSION));
    EXPECT_TRUE(closedByEscape);

    // With an edited path in the box, F1 first lists it, then opens the box.
    std::string listedWhenOpen;
    bool busyWhenOpen = true;
    window->activateWindow();  // back from the about box, as a window manager does
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->PathBox(), Qt::LeftButton);
    QTest::keyClick(window->PathBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->PathBox(), QString::fromStdString(folder + "/sub"));
    RunWhen enter([] { return OpenAbout() != nullptr; }, [&] {
        AboutDialog* about = OpenAbout();
        listedWhenOpen = window->State().ListedFolder;
        busyWhenOpen = window->Busy();
        QTest::keyClick(about, Qt::Key_Return);
    });
    QTest::keyClick(window->PathBox(), Qt::Key_F1);
    EXPECT_TRUE(enter.done);
    EXPECT_EQ(listedWhenOpen, folder + "/sub");
    EXPECT_FALSE(busyWhenOpen);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Window, CancellingAScan) {
    for (const bool escape : {false, true}) {
        // The scan is held at its third entry until cancel has been pressed,
        // so the stop lands at a known place.
        HeldAtThirdEntry entries;  // the first listing runs through
        auto window = Open(&entries);
        entries.held = true;
        RunWhen check([&] { return ProgressShown(*window); }, [&] {
            ProgressDialog* progress = window->ActiveProgressDialog();
            EXPECT_EQ(progress->windowTitle(), QStringLiteral("処理中"));
            EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint);
            auto* count = progress->findChild<QLabel*>(QStringLiteral("countLabel"));
            EXPECT_TRUE(count->text().startsWith(QLatin1Char('0'))) << count->text().toStdString();
            auto* button = progress->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("ｷｬﾝｾﾙ"));
            if (escape) {
                QTest::keyClick(progress, Qt::Key_Escape);
                EXPECT_TRUE(progress->isVisible()) << "Escape only asks the worker to stop";
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
            EXPECT_FALSE(button->isEnabled()) << "pressed once, it says so";
            EXPECT_TRUE(progress->findChild<QLabel*>(QStringLiteral("stoppingLabel"))->isVisible());
            entries.held = false;
        });
        TypeFolder(*window, QString::fromStdString(folder + "/"), Qt::Key_Return);
        EXPECT_TRUE(check.done);
        // Entries ".", ".." and then the hold: the third entry ("a.bin", a
        // file) ends the folder pass, so only the parent row stays.
        EXPECT_EQ(Column0(*window), (Names{".."})) << (escape ? "Escape" : "button");
        EXPECT_EQ(window->State().ListedFolder, folder + "/");
        EXPECT_EQ(window->PathBox()->text().toStdString(), folder + "/");
        EXPECT_FALSE(window->Busy());
    }
}

// Ctrl+Q on the progress dialog quits as from the window: the work stops
// and the window closes.
TEST_F(Window, CtrlQQuitsFromTheProgressDialog) {
    HeldAtThirdEntry entries;
    auto window = Open(&entries);
    entries.held = true;
    RunWhen quit([&] { return ProgressShown(*window); }, [&] {
        QTest::keyClick(window->ActiveProgressDialog(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(window->ActiveProgressDialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled())
            << "the work is asked to stop";
        entries.held = false;
    });
    TypeFolder(*window, QString::fromStdString(folder + "/"), Qt::Key_Return);
    EXPECT_TRUE(quit.done);
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); })) << "the window closes once the work has stopped";
}

TEST_F(Window, BadNamesAndBytesShowReadably) {
    TempDir names;
    for (const char* name : {"bad\xff.bin", "tab\there.bin", "new\nline.bin"}) names.Write(name, testing::MakeRom(0x1000));
    testing::HeaderFields fields;
    fields.domesticTitle = "A\xA0" "B\xFD\x80";  // single bytes code page 932 keeps apart
    names.Write("title.bin", testing::MakeRom(0x1000, fields));
    MainDialog window(names.path().string());
    Show(window);
    EXPECT_EQ(window.Model()->CellText(1, 0), QStringLiteral("bad\uFFFD.bin"));
    EXPECT_EQ(window.Model()->CellText(2, 0), QStringLiteral("new\u240Aline.bin"));
    EXPECT_EQ(window.Model()->CellText(3, 0), QStringLiteral("tab\u2409here.bin"));
    EXPECT_EQ(window.Model()->CellText(4, 5), QStringLiteral("A<A0>B<FD><80>"));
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
    const int bar = window->StatusBar()->height();
    EXPECT_EQ(window->ResultList()->geometry(), QRect(0, top, 900, 700 - top - bar));
    EXPECT_EQ(window->StatusBar()->geometry(), QRect(0, 700 - bar, 900, bar));

    // F5 while scrolled fully right: the rows keep their height.
    ResultListView* list = window->ResultList();
    const auto rowHeight = [&] { return list->visualRect(list->model()->index(1, 5)).height(); };
    const int height = rowHeight();
    ASSERT_GE(height, list->iconSize().height());
    window->resize(400, 300);
    QApplication::processEvents();
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    ASSERT_GT(list->horizontalScrollBar()->value(), 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(rowHeight(), height);
}

TEST_F(Window, CopyAndTooltips) {
    auto window = Open();
    ResultListView* list = window->ResultList();
    ClickRow(*window, 3);
    const QRect second = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FileName\tType\tFileSize")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("a.bin\tFile\t12288\t")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\tセガ\t")));

    // A cell whose text does not fit shows it whole as a tooltip.
    window->ResultList()->header()->resizeSection(6, 80);
    const QRect cell = list->visualRect(list->model()->index(3, 6));
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A VERY LONG OVERSEAS TITLE THAT DOES NOT FIT"));
    const QRect shortCell = list->visualRect(list->model()->index(3, 1));
    QHelpEvent quiet(QEvent::ToolTip, shortCell.center(), list->viewport()->mapToGlobal(shortCell.center()));
    QApplication::sendEvent(list->viewport(), &quiet);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

}  // namespace
}  // namespace tavrel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Remembered settings go to a folder of the test's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
