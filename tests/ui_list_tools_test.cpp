// What the window offers a collection beyond listing it: the filter box,
// the status bar, the list's commands, the missing games, the user's
// language, closing during work; driven through real events.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/ui_window_fixture.h"
#include "ui/dats_dialog.h"
#include "ui/elided_label.h"
#include "ui/header_hex_view.h"
#include "ui/image_strip.h"
#include "ui/list_commands.h"
#include "ui/row_filter_model.h"

namespace tavrel {
namespace {

using namespace uitest;

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

template <typename T>
T* VisibleTopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible() && found->objectName() == name) return found;
    }
    return nullptr;
}

// Pastes `path` into a file dialog's name box, once the dialog is the
// active window, and clicks its Save button. (Typed a key at a time, each
// folder on the way is selected in the dialog's list as it is completed,
// and Save would first open the first of them.)
void TypeFileName(QFileDialog* dialog, const std::string& path) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    const QString kept = QGuiApplication::clipboard()->text();
    QGuiApplication::clipboard()->setText(QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);  // over the name suggested
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(kept);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << path;
}

class ListTools : public Window {
protected:
    void English() {
        language.reset();
        language = std::make_unique<Translations>(QStringList{QStringLiteral("en-US")});
    }

    // The first column of the rows the list shows, in shown order.
    static Names Shown(const MainDialog& window) {
        Names names;
        for (int row = 0; row < window.Shown()->rowCount(); ++row) {
            names.push_back(std::string(window.Model()->CellBytes(window.Shown()->ListedRow(row), 0)));
        }
        return names;
    }

    static QString Counts(const MainDialog& window) { return window.StatusBar()->CountsText(); }

    // A DAT named "Set" holding Game A (a.bin, found in the folder) and the
    // missing Game B and Game C.
    std::string WriteDat() {
        const std::string a = ReadText(folder + "/a.bin");
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X",
                      static_cast<unsigned>(~Crc32Update(reinterpret_cast<const std::uint8_t*>(a.data()),
                                                         static_cast<std::int64_t>(a.size()), 0xFFFFFFFFu)));
        const std::string text = "clrmamepro ( name \"Set\" version \"2024-12\" )\n"
                                 "game ( name \"Game A\" rom ( name a.bin size " + std::to_string(a.size()) + " crc " +
                                 crc + " ) )\n"
                                 "game ( name \"Game B\" rom ( name b.md size 4096 crc 0BADF00D ) )\n"
                                 "game ( name \"Game C\" rom ( name c.md size 8192 crc 12345678 ) )\n";
        return dats.Write("set.dat", Bytes(text.begin(), text.end()));
    }

    void LoadDat(MainDialog& window, const std::string& dat) {
        Drop(window, {QUrl::fromLocalFile(QString::fromStdString(dat))});
        ASSERT_TRUE(WaitUntil([&] { return !window.DatsLoading() && !window.Busy(); }));
    }

    // Ctrl+M: the Missing games dialog, once it shows; null if it does not.
    static QDialog* OpenMissingGames(MainDialog& window) {
        QTest::keyClick(window.ResultList(), Qt::Key_M, Qt::ControlModifier);
        QDialog* missing = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            return (missing = window.findChild<QDialog*>(QStringLiteral("missingGames"))) != nullptr && missing->isVisible();
        }));
        return missing;
    }

    TempDir dats;
};

// The filter narrows the rows as one types, over every column's text and
// without regard to case; folders stay; sorting, selecting and copying work
// on what is shown; Escape clears it; it stays across listings.
TEST_F(ListTools, FilterNarrowsWhatIsShown) {
    English();
    auto window = Open();
    ResultListView* list = window->ResultList();
    QLineEdit* filter = window->FilterBox();
    EXPECT_EQ(filter->placeholderText(), QStringLiteral("Filter (Ctrl+F)"));
    // Tab goes from the path box to the list and the button as before, then
    // to the filter box.
    QTest::mouseClick(window->PathBox(), Qt::LeftButton);
    for (QWidget* next : {static_cast<QWidget*>(list), static_cast<QWidget*>(window->ChooseButton()),
                          static_cast<QWidget*>(filter)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    ClickRow(*window, 0);

    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter->hasFocus());
    QTest::keyClicks(filter, QStringLiteral("32x"));  // b.32x's system id is "SEGA 32X"
    EXPECT_EQ(Shown(*window), (Names{"..", "sub", "b.32x"}));
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("3 of 4 rows · 1 image"))) << Counts(*window).toStdString();
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(list->hasFocus()) << "Enter gives the list the focus";

    // "/" in the list opens the filter again, selected: typing replaces it.
    // A title in Japanese is found too.
    QTest::keyClick(list, '/');
    EXPECT_TRUE(filter->hasFocus());
    // Japanese comes from an input method as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("セガ"));
    QApplication::sendEvent(filter, &typed);
    EXPECT_EQ(Shown(*window), (Names{"..", "sub", "b.32x"}));
    QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(filter, QStringLiteral("sega"));
    EXPECT_EQ(Shown(*window), (Names{"..", "sub", "a.bin", "b.32x"}));

    // Sorted by FileSize while filtered, then copied: only what is shown.
    filter->selectAll();
    QTest::keyClicks(filter, QStringLiteral("A.BIN"));
    EXPECT_EQ(Shown(*window), (Names{"..", "sub", "a.bin"}));
    ClickTitle(*window, 2);
    EXPECT_EQ(Shown(*window), (Names{"..", "sub", "a.bin"}));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 4) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\na.bin\tFile\t12288\t")));
    EXPECT_FALSE(copied.contains(QStringLiteral("b.32x")));
    // Enter on a shown folder row enters it, filter kept.
    ClickRow(*window, 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window->State().ListedFolder, folder + "/sub");
    EXPECT_EQ(Shown(*window), (Names{".."})) << "c.bin has no \"a.bin\" in it";
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("1 of 2 rows · 0 images")));

    // Escape clears the filter and gives the list the focus.
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(filter->text(), QString());
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(Shown(*window), (Names{"..", "c.bin"}));
    EXPECT_TRUE(window->isVisible());
}

// The status bar counts what is shown, the DAT's answers and games, names
// the selected row's path and the DATs, and tells of a DAT that was not read.
TEST_F(ListTools, StatusBarCountsAndNamesTheDats) {
    English();
    auto window = Open();
    ListStatusBar* bar = window->StatusBar();
    EXPECT_EQ(Counts(*window), QStringLiteral("4 of 4 rows · 2 images · checksum Ok 2, Bad 0"));
    EXPECT_FALSE(bar->DatButton()->isVisible()) << "no DAT, nothing about DATs";
    ClickRow(*window, 2);
    EXPECT_EQ(bar->PathLabel()->FullText(), QString::fromStdString(folder + "/a.bin"));

    LoadDat(*window, WriteDat());
    EXPECT_EQ(Counts(*window), QStringLiteral("4 of 4 rows · 2 images · checksum Ok 2, Bad 0 · "
                                              "DAT Ok 1, Overdump 0, Unknown 1 · 1 of 3 games of Set (2024-12) here"));
    EXPECT_TRUE(bar->DatButton()->isVisible());
    EXPECT_EQ(bar->DatButton()->text(), QStringLiteral("Set (2024-12)"));
    EXPECT_EQ(bar->DatButton()->toolTip(), QStringLiteral("Set (2024-12)\n\nClick for the DATs (Ctrl+D)."));

    // After a drop the counts are the dropped files'.
    Drop(*window, {Url("b.32x")});
    EXPECT_EQ(Counts(*window), QStringLiteral("1 of 1 row · 1 image · checksum Ok 1, Bad 0 · "
                                              "DAT Ok 0, Overdump 0, Unknown 1 · 0 of 3 games of Set (2024-12) here"));

    // A DAT that cannot be read: its FILE:LINE: reason in the bar, the
    // DATs dialog on a click.
    const std::string text = "game ( name \"X\" rom ( name x.md size 1 crc 1 )\n";
    const std::string broken = dats.Write("broken.dat", Bytes(text.begin(), text.end()));
    LoadDat(*window, broken);
    const QString shown = bar->DatText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("DAT not read: ") + QString::fromStdString(broken) + ":1: "))
        << shown.toStdString();
    EXPECT_TRUE(bar->DatButton()->toolTip().contains(QStringLiteral("Set (2024-12)"))) << "the DAT read stays";
    // In a narrow window the DAT area gives way, cut in its middle, so the
    // counts and the path keep room.
    window->resize(471, 300);
    QApplication::processEvents();
    EXPECT_LE(bar->DatButton()->width(), bar->width() / 2);
    EXPECT_TRUE(bar->DatButton()->text().contains(QStringLiteral("…"))) << bar->DatButton()->text().toStdString();
    EXPECT_TRUE(bar->DatButton()->toolTip().startsWith(shown));
    QTest::mouseClick(bar->DatButton(), Qt::LeftButton);
    DatsDialog* list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (list = window->findChild<DatsDialog*>()) != nullptr && list->isVisible(); }));
    ASSERT_EQ(list->List()->topLevelItemCount(), 2);
    EXPECT_TRUE(list->List()->topLevelItem(1)->text(1).startsWith(QStringLiteral("Not read: ") + QString::fromStdString(broken) + ":1: "))
        << list->List()->topLevelItem(1)->text(1).toStdString();
    QTest::keyClick(list->List(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return window->findChild<DatsDialog*>() == nullptr; }));

    // In Japanese the reason is said in Japanese too; the file and its line
    // as they stand.
    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("ja-JP")});
    auto japanese = Open();
    LoadDat(*japanese, broken);
    EXPECT_EQ(japanese->StatusBar()->DatText(),
              QStringLiteral("DAT を読めません: ") + QString::fromStdString(broken) +
                  QStringLiteral(":1: 対応しない \"(\": このブロックが閉じていない"));
    // Missing games' headings in Japanese; a copy keeps the report's.
    LoadDat(*japanese, WriteDat());
    QDialog* missing = OpenMissingGames(*japanese);
    ASSERT_NE(missing, nullptr);
    auto* table = missing->findChild<QTableView*>(QStringLiteral("missingTable"));
    ASSERT_NE(table, nullptr);
    QStringList headings;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        headings << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings.join(u'|'), QStringLiteral("DAT|ゲーム|ROM|サイズ|CRC32|SHA1"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("DAT\tGame\tROM\tSize\tCRC32\tSHA1\n")));
    QTest::keyClick(missing, Qt::Key_Escape);
}

// Missing games lists the DAT's games not found in the listed rows,
// filterable and copyable; Save as fixdat writes the named file only.
TEST_F(ListTools, MissingGamesAndFixdat) {
    English();
    auto window = Open();
    LoadDat(*window, WriteDat());
    QDialog* missing = OpenMissingGames(*window);
    ASSERT_NE(missing, nullptr);
    auto* table = missing->findChild<QTableView*>(QStringLiteral("missingTable"));
    auto* count = missing->findChild<QLabel*>(QStringLiteral("missingCount"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("Game B"));
    EXPECT_EQ(count->text(), QStringLiteral("2 of 3 games missing · 2 of 2 roms shown"));

    // Sorted by the game's title, descending, with a second click.
    QHeaderView* titles = table->horizontalHeader();
    const QPoint gameTitle(titles->sectionViewportPosition(1) + 5, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, gameTitle);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, gameTitle);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("Game C"));

    auto* filter = missing->findChild<QLineEdit*>(QStringLiteral("missingFilter"));
    QTest::keyClicks(filter, QStringLiteral("game b"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("2 of 3 games missing · 1 of 2 roms shown"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("DAT\tGame\tROM\tSize\tCRC32\tSHA1\nSet (2024-12)\tGame B\tb.md\t4096\t0BADF00D\t\n"));

    TempDir out;
    const std::string fixdat = out.path().string() + "/missing.xml";
    RunWhen save([] { return VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog")) != nullptr; },
                 [&] { TypeFileName(VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog")), fixdat); });
    QTest::mouseClick(missing->findChild<QPushButton*>(QStringLiteral("saveFixdat")), Qt::LeftButton);
    ASSERT_TRUE(save.done);
    auto* written = missing->findChild<QLabel*>(QStringLiteral("fixdatWritten"));
    ASSERT_TRUE(WaitUntil([&] { return written->text().startsWith(QStringLiteral("Wrote ")); })) << written->text().toStdString();
    EXPECT_EQ(written->text(), QString::fromStdString("Wrote " + fixdat));
    EXPECT_EQ(Entries(out.path().string()), (Names{"missing.xml"})) << "only the named file is written";
    const std::string xml = ReadText(fixdat);
    EXPECT_NE(xml.find("<game name=\"Game B\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<game name=\"Game C\">"), std::string::npos) << "the fixdat holds the games shown";
    EXPECT_EQ(xml.find("Game A"), std::string::npos);
    QTest::mouseClick(missing->findChild<QPushButton*>(QStringLiteral("closeMissing")), Qt::LeftButton);
    EXPECT_FALSE(missing->isVisible());
}

// Missing games sort by name as people read names: letter case aside,
// numbers by their value.
TEST_F(ListTools, MissingGamesSortAsPeopleRead) {
    English();
    auto window = Open();
    std::string text = "clrmamepro ( name \"Sorted\" )\n";
    int crc = 1;
    for (const char* name : {"Zoop", "seaQuest", "Game 10", "Game 9"}) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", crc++);
        text += std::string("game ( name \"") + name + "\" rom ( name r.md size 4096 crc " + hex + " ) )\n";
    }
    LoadDat(*window, dats.Write("sorted.dat", Bytes(text.begin(), text.end())));
    QDialog* missing = OpenMissingGames(*window);
    ASSERT_NE(missing, nullptr);
    auto* table = missing->findChild<QTableView*>(QStringLiteral("missingTable"));
    ASSERT_NE(table, nullptr);
    QHeaderView* titles = table->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    QStringList games;
    for (int row = 0; row < table->model()->rowCount(); ++row) games << table->model()->index(row, 1).data().toString();
    EXPECT_EQ(games, (QStringList{QStringLiteral("Game 9"), QStringLiteral("Game 10"), QStringLiteral("seaQuest"),
                                  QStringLiteral("Zoop")}));
    QTest::keyClick(table, Qt::Key_Escape);
}

// Save list as writes the shown rows, in the format the name asks for, into
// the named file and nowhere else.
TEST_F(ListTools, SaveListAsWritesTheShownRows) {
    English();
    auto window = Open();
    QTest::keyClick(window->ResultList(), '/');
    QTest::keyClicks(window->FilterBox(), QStringLiteral("32x"));
    TempDir out;
    for (const auto& [name, firstRow] : {std::pair<std::string, std::string>{"list.csv", "b.32x,File,4096,"},
                                         {"list.tsv", "b.32x\tFile\t4096\t"},
                                         {"list.json", "{\"FileName\":\"b.32x\",\"Type\":\"File\""}}) {
        const std::string path = out.path().string() + "/" + name;
        window->activateWindow();  // back from the last dialog, as a window manager does
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        RunWhen save([] { return VisibleTopLevel<QFileDialog>(QStringLiteral("saveListDialog")) != nullptr; },
                     [&] { TypeFileName(VisibleTopLevel<QFileDialog>(QStringLiteral("saveListDialog")), path); });
        QTest::keyClick(window->ResultList(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(save.done) << name;
        const std::string text = ReadText(path);
        EXPECT_NE(text.find(firstRow), std::string::npos) << text;
        EXPECT_EQ(text.find("a.bin"), std::string::npos) << "only the shown rows";
    }
    EXPECT_EQ(Entries(out.path().string()), (Names{"list.csv", "list.json", "list.tsv"}));
    EXPECT_EQ(ReadText(out.path().string() + "/list.csv").rfind("FileName,Type,FileSize,", 0), 0u);
}

// A new listing starts at its top-left corner, however the last one was
// scrolled.
TEST_F(ListTools, NewListingShowsItsTopLeft) {
    dir.MakeFolder("many");
    for (int i = 0; i < 60; ++i) dir.Write("many/" + std::to_string(100 + i) + ".bin", testing::MakeRom(0x400));
    auto window = Open();
    window->resize(500, 300);
    ResultListView* list = window->ResultList();
    DoubleClickRow(*window, 1);  // "many"
    ASSERT_EQ(window->State().ListedFolder, folder + "/many");
    ASSERT_TRUE(WaitUntil([&] {
        return list->horizontalScrollBar()->maximum() > 0 && list->verticalScrollBar()->maximum() > 0;
    })) << "the rows and columns are more than the window shows";
    const QPoint at = list->viewport()->rect().center();
    for (const QPoint delta : {QPoint(-1200, 0), QPoint(0, -1200)}) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    ASSERT_GT(list->horizontalScrollBar()->value(), 0);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);  // ".." lists the parent
    ASSERT_EQ(window->State().ListedFolder, folder);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

// The first layout is kept at the first size; a wider window widens the
// path box and the filter box, the button staying at the path box's right.
TEST_F(ListTools, PathBoxTakesTheExtraWidth) {
    EXPECT_EQ(MainDialog::PathBoxWidth(410, 705, 705), 410);
    EXPECT_EQ(MainDialog::PathBoxWidth(410, 705, 1005), 710);
    EXPECT_EQ(MainDialog::PathBoxWidth(410, 705, 500), 205) << "a narrower window narrows the path box first";
    EXPECT_EQ(MainDialog::PathBoxWidth(410, 705, 100), MainDialog::kSmallestPathBox);

    auto window = Open();
    const QRect box = window->PathBox()->geometry();
    const QRect button = window->ChooseButton()->geometry();
    window->resize(window->width() + 300, window->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(window->PathBox()->geometry(), box.adjusted(0, 0, 300, 0));
    EXPECT_EQ(window->ChooseButton()->geometry(), button.translated(300, 0));
    EXPECT_EQ(window->FilterBox()->width(), box.width() + 300);
    EXPECT_LE(window->ChooseButton()->geometry().right(), window->width());

    // Narrow: the path box gives way; the button and the check box, its text
    // whole, stay in the window, in both languages. The selected path is cut
    // in its middle, its file name kept.
    auto* check = window->findChild<QCheckBox*>(QStringLiteral("includeSubfolders"));
    for (int language = 0; language < 2; ++language) {
        if (language == 1) {
            window.reset();
            English();
            window = Open();
            check = window->findChild<QCheckBox*>(QStringLiteral("includeSubfolders"));
        }
        window->resize(471, 300);
        QApplication::processEvents();
        EXPECT_LE(check->geometry().right(), window->width() - 1) << language;
        EXPECT_GE(check->width(), check->sizeHint().width()) << language;
        EXPECT_LT(window->ChooseButton()->geometry().right(), check->geometry().left());
        window->resize(200, 300);  // below the least it allows
        QApplication::processEvents();
        EXPECT_LE(check->geometry().right(), window->width() - 1) << language;
    }
    ClickRow(*window, 3);  // b.32x
    const QString shown = window->StatusBar()->PathLabel()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")) && shown.endsWith(QStringLiteral("b.32x"))) << shown.toStdString();
    EXPECT_EQ(window->StatusBar()->PathLabel()->FullText(), QString::fromStdString(folder + "/b.32x"));
}

// The paths the list's commands act on: a row's path, and the folder that
// holds it (for an archive's member, the archive's folder, however many
// "#" the names hold); a report format by the name's ending.
TEST(ListCommands, PathsAndFormats) {
    TempDir dir;
    dir.MakeFolder("sub");
    dir.Write("sub/set.zip", Bytes{'P', 'K'});
    dir.Write("sub/odd#name.bin", Bytes{'x'});
    dir.Write("sub/a#b.7z", Bytes{'7'});
    const std::string root = dir.path().string();
    const std::pair<std::string, std::string> rowPaths[] = {
        {"a.bin", root + "/sub/a.bin"},
        {"set.zip#dir/game.md", root + "/sub/set.zip#dir/game.md"},
        {"/elsewhere/dropped.bin", "/elsewhere/dropped.bin"},
    };
    for (const auto& [name, path] : rowPaths) EXPECT_EQ(RowPath(root + "/sub", name), path) << name;
    EXPECT_EQ(RowPath(root + "/", "x.bin"), root + "/x.bin");
    const std::pair<std::string, std::string> folders[] = {
        {root + "/sub/odd#name.bin", root + "/sub"},
        {root + "/sub/set.zip#dir/game.md", root + "/sub"},
        {root + "/sub/a#b.7z#c#d.md", root + "/sub"},
        {root + "/sub", root},
        {"/top.bin", "/"},
    };
    for (const auto& [path, folder] : folders) EXPECT_EQ(ContainingFolder(path), folder) << path;
    const std::pair<std::string, ReportFormat> formats[] = {
        {"list.csv", ReportFormat::kCsv}, {"LIST.JSON", ReportFormat::kJson}, {"list.tsv", ReportFormat::kTsv},
        {"list", ReportFormat::kTsv},     {"csv", ReportFormat::kTsv},
    };
    for (const auto& [name, format] : formats) EXPECT_EQ(FormatOfName(name), format) << name;
}

TEST(WindowLanguage, JapaneseOnlyWhenTheUserPrefersIt) {
    const std::pair<QStringList, bool> cases[] = {
        {{QStringLiteral("ja-JP")}, true},
        {{QStringLiteral("ja")}, true},
        {{QStringLiteral("ja_JP")}, true},
        {{QStringLiteral("en-US"), QStringLiteral("ja-JP")}, false},
        {{QStringLiteral("jam")}, false},
        {{QStringLiteral("C")}, false},
        {{}, false},
    };
    for (const auto& [languages, japanese] : cases) {
        EXPECT_EQ(PrefersJapanese(languages), japanese) << languages.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(Translations(languages).Japanese(), japanese);
    }
}

// The button, the menu, Qt's chooser and the about box speak the user's
// language: the original's Japanese texts under Japanese, English otherwise.
TEST_F(ListTools, TextsFollowTheUsersLanguage) {
    struct Case {
        QString language, button, firstItem, chooserCancel, aboutTitle, aboutText;
    };
    const Case cases[] = {
        {QStringLiteral("en-US"), QStringLiteral("Select"), QStringLiteral("Rename (Japanese)"), QStringLiteral("Cancel"),
         QStringLiteral("About Tavrel"), QStringLiteral("Tavrel Version ") + QStringLiteral(TAVREL_VERSION)},
        {QStringLiteral("ja-JP"), QStringLiteral("選択"), QStringLiteral("ﾘﾈｰﾑ(日本語)"), QStringLiteral("キャンセル"),
         QStringLiteral("Tavrelのﾊﾞｰｼﾞｮﾝ情報"), QStringLiteral("Tavrel Version ") + QStringLiteral(TAVREL_VERSION)},
    };
    QString englishChooserTitle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        language.reset();
        language = std::make_unique<Translations>(QStringList{c.language});
        auto window = Open();
        EXPECT_EQ(window->ChooseButton()->text(), c.button);

        QString firstItem;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            firstItem = menu->actions().first()->text();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        const QPoint at = window->ResultList()->viewport()->rect().center();
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, window->ResultList()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(window->ResultList()->viewport(), &right);
        EXPECT_EQ(firstItem, c.firstItem);

        QTest::mouseClick(window->ChooseButton(), Qt::LeftButton);
        QFileDialog* chooser = VisibleChooser();
        ASSERT_NE(chooser, nullptr);
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), c.chooserCancel);
        if (englishChooserTitle.isEmpty()) {
            englishChooserTitle = chooser->windowTitle();
            EXPECT_EQ(englishChooserTitle, QStringLiteral("Find Directory"));
        } else {
            EXPECT_NE(chooser->windowTitle(), englishChooserTitle) << chooser->windowTitle().toStdString();
        }
        QTest::keyClick(chooser, Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([] { return VisibleChooser() == nullptr; }));

        QString title, text;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        RunWhen about([] { return OpenAbout() != nullptr; }, [&] {
            title = OpenAbout()->windowTitle();
            text = OpenAbout()->findChild<QLabel*>(QStringLiteral("aboutText"))->text();
            QTest::keyClick(OpenAbout(), Qt::Key_Escape);
        });
        QTest::keyClick(window->ResultList(), Qt::Key_F1);
        EXPECT_EQ(title, c.aboutTitle);
        EXPECT_EQ(text, c.aboutText);
        window->close();
    }
}

// A close request during work, to the window or to the progress dialog,
// stops the work and closes the window once it has stopped.
TEST_F(ListTools, ClosingDuringWorkCancelsThenCloses) {
    for (const bool toProgress : {false, true}) {
        SCOPED_TRACE(toProgress ? "progress dialog" : "window");
        HeldAtThirdEntry entries;  // the first listing runs through
        auto window = Open(&entries);
        entries.held = true;
        RunWhen close([&] { return ProgressShown(*window); }, [&] {
            ProgressDialog* progress = window->ActiveProgressDialog();
            QCloseEvent request;
            QApplication::sendEvent(toProgress ? static_cast<QWidget*>(progress) : window.get(), &request);
            EXPECT_FALSE(request.isAccepted()) << "nothing closes before the work has stopped";
            EXPECT_FALSE(progress->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());
            EXPECT_TRUE(window->isVisible());
            entries.held = false;
        });
        TypeFolder(*window, QString::fromStdString(folder + "/"), Qt::Key_Return);
        EXPECT_TRUE(close.done);
        EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
        EXPECT_EQ(Column0(*window), (Names{".."})) << "stopped at the entry being read";
    }
}

// Files given at start show their rows at once, without the folder being
// listed first; DAT files given with them are loaded and remembered.
TEST_F(ListTools, FilesGivenAtStartShowAtOnce) {
    int entries = 0;
    testing::HookedEnumerator counted;
    counted.beforeNext = [&](int) { ++entries; };
    WindowStart start;
    start.drop = {folder + "/b.32x", folder + "/notes.txt"};
    start.droppedDats = {WriteDat()};
    MainDialog window(folder, &counted, start);
    Show(window);
    EXPECT_EQ(Column0(window), (Names{folder + "/b.32x"}));
    EXPECT_EQ(entries, 0) << "no folder was listed";
    EXPECT_EQ(window.State().CurrentFolder, folder);
    ASSERT_TRUE(WaitUntil([&] { return window.Model()->columnCount() == 22 && !window.Busy(); }));
    EXPECT_EQ(window.Model()->CellText(0, 21), QStringLiteral("Unknown"));
    EXPECT_EQ(WindowSettings().RememberedDats(), (Names{dats.path().string() + "/set.dat"}));

    // Nothing recognised among them: the folder is listed as usual.
    WindowStart none;
    none.drop = {folder + "/notes.txt"};
    MainDialog listed(folder, nullptr, none);
    Show(listed);
    EXPECT_EQ(Column0(listed), (Names{"..", "sub", "a.bin", "b.32x"}));
}

}  // namespace
}  // namespace tavrel

namespace tavrel::uitest {
namespace {

// The row the list shows for `name`, or -1.
int ShownRowOf(const MainDialog& window, const std::string& name) {
    for (int row = 0; row < window.Shown()->rowCount(); ++row) {
        if (window.Model()->CellBytes(window.Shown()->ListedRow(row), 0) == name) return row;
    }
    return -1;
}

QDialog* Details(const MainDialog& window) {
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("headerDetails"));
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

// Alt+Return on a file row, or Details… in its menu, shows its header
// explained: selectable, copyable text that says what to write; an archive's
// member too. The dialog's words follow the language.
TEST_F(ListTools, DetailsExplainTheSelectedHeader) {
    testing::HeaderFields fields;
    fields.checksum = 5;
    ASSERT_TRUE(testing::WriteArchive(folder + "/set.zip", "zip", {{"bad.bin", testing::MakeRom(0x1000, fields)}}));
    English();
    auto window = Open();
    ResultListView* list = window->ResultList();
    ClickRow(*window, ShownRowOf(*window, "a.bin"));
    QTest::keyClick(list, Qt::Key_Return, Qt::AltModifier);
    QDialog* details = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (details = Details(*window)) != nullptr; }));
    auto* text = details->findChild<QPlainTextEdit*>(QStringLiteral("detailsText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(details->windowTitle(), QString::fromStdString("Header of " + folder + "/a.bin"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("CheckSum (ROM offset 0x18E, 2 bytes; file offset 0x18E)")))
        << text->toPlainText().toStdString();
    EXPECT_TRUE(text->toPlainText().endsWith(QStringLiteral("No faults.\n")));
    EXPECT_EQ(window->State().ListedFolder, folder) << "Alt+Return enters nothing";
    // It takes the keyboard, and its text is copied as any text is.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == text; }));
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text->toPlainText());
    QTest::keyClick(details, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Details(*window) == nullptr; }));

    // Through the menu, for an archive's member: the first command offered.
    ClickRow(*window, ShownRowOf(*window, "set.zip#bad.bin"));
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = list->visualRect(list->model()->index(ShownRowOf(*window, "set.zip#bad.bin"), 1)).center();
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &right);
    ASSERT_TRUE(WaitUntil([&] { return (details = Details(*window)) != nullptr; }));
    text = details->findChild<QPlainTextEdit*>(QStringLiteral("detailsText"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("fault       stored 0x0005, computed 0x")))
        << text->toPlainText().toStdString();
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("at ROM offset 0x18E (file offset 0x18E in this layout)")));
    QTest::mouseClick(details->findChild<QDialogButtonBox*>(QStringLiteral("detailsButtons"))->button(QDialogButtonBox::Close),
                      Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Details(*window) == nullptr; }));

    // In Japanese, the dialog's own words are Japanese.
    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("ja-JP")});
    auto japanese = Open();
    ClickRow(*japanese, ShownRowOf(*japanese, "a.bin"));
    QTest::keyClick(japanese->ResultList(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return (details = Details(*japanese)) != nullptr; }));
    EXPECT_EQ(details->windowTitle(), QString::fromStdString(folder + "/a.bin") + QStringLiteral(" のヘッダ"));
    EXPECT_TRUE(details->findChild<QPlainTextEdit*>(QStringLiteral("detailsText"))->toPlainText().endsWith(
        QStringLiteral("誤りはありません。\n")));
}

// Save as fixdat with two DATs: both files written off the window's thread
// and both named in the dialog; saved again into the same folder, asked
// once for all, and then all replaced, or none written.
TEST_F(ListTools, FixdatsOfSeveralDatsAreWrittenTogether) {
    English();
    auto window = Open();
    LoadDat(*window, WriteDat());
    const std::string other = "clrmamepro ( name \"Other\" version \"1\" )\n"
                              "game ( name \"Game O\" rom ( name o.md size 2048 crc 0BADBEEF ) )\n";
    LoadDat(*window, dats.Write("other.dat", Bytes(other.begin(), other.end())));
    QDialog* missing = OpenMissingGames(*window);
    ASSERT_NE(missing, nullptr);
    auto* written = missing->findChild<QLabel*>(QStringLiteral("fixdatWritten"));
    TempDir out;
    const std::string chosen = out.path().string() + "/set.xml";
    const std::string beside = out.path().string() + "/Other (1) (fixdat).xml";
    const auto save = [&](std::optional<QMessageBox::StandardButton> answer) {
        written->clear();
        RunWhen type([] { return VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog")) != nullptr; },
                     [&] { TypeFileName(VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog")), chosen); });
        bool asked = false;
        RunWhen reply([] { return VisibleTopLevel<QMessageBox>(QStringLiteral("replaceFixdats")) != nullptr; }, [&] {
            auto* box = VisibleTopLevel<QMessageBox>(QStringLiteral("replaceFixdats"));
            asked = true;
            EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(chosen)));
            EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(beside)));
            QTest::mouseClick(box->button(answer.value_or(QMessageBox::No)), Qt::LeftButton);
        });
        QTest::mouseClick(missing->findChild<QPushButton*>(QStringLiteral("saveFixdat")), Qt::LeftButton);
        EXPECT_TRUE(type.done);
        EXPECT_EQ(asked, answer.has_value());
        EXPECT_TRUE(WaitUntil([&] { return !written->text().isEmpty() && !written->text().startsWith(QStringLiteral("Writing")); }));
        return written->text();
    };
    EXPECT_EQ(save(std::nullopt), QString::fromStdString("Wrote " + chosen + ", " + beside));
    EXPECT_NE(ReadText(chosen).find("Fixdat of Set"), std::string::npos);
    EXPECT_NE(ReadText(beside).find("Fixdat of Other"), std::string::npos);

    // The old files marked: "No" writes nothing, "Yes" replaces both.
    for (const std::string& path : {chosen, beside}) std::ofstream(path) << "old";
    EXPECT_EQ(save(QMessageBox::No), QStringLiteral("Nothing written."));
    EXPECT_EQ(ReadText(chosen), "old");
    EXPECT_EQ(ReadText(beside), "old");
    EXPECT_EQ(save(QMessageBox::Yes), QString::fromStdString("Wrote " + chosen + ", " + beside));
    EXPECT_NE(ReadText(chosen).find("Fixdat of Set"), std::string::npos);
    EXPECT_NE(ReadText(beside).find("Fixdat of Other"), std::string::npos);
    EXPECT_EQ(Entries(out.path().string()), (Names{"Other (1) (fixdat).xml", "set.xml"})) << "no file left beside them";
}

// Beside the text, Details shows the header's bytes with the chosen field's
// and its fix's marked (chosen from the list by keys, or by a click on a
// byte), and a strip picture of the image: program, padding or a repeated
// half, the header, what the checksum sums; in both languages.
TEST_F(ListTools, DetailsShowTheBytesAndTheImage) {
    testing::HeaderFields fields;
    fields.checksum = 5;
    Bytes padded = testing::MakeRom(0x20000, fields, 31);
    std::fill(padded.begin() + 0x18000, padded.end(), 0xFF);
    dir.Write("padded.bin", padded);
    Bytes mirrored = testing::MakeRom(0x10000, {}, 32);
    mirrored.insert(mirrored.end(), mirrored.begin(), mirrored.end());
    dir.Write("mirrored.bin", mirrored);
    English();
    auto window = Open();
    const auto open = [&](MainDialog& in, const std::string& name) -> QDialog* {
        ClickRow(in, ShownRowOf(in, name));
        QTest::keyClick(in.ResultList(), Qt::Key_Return, Qt::AltModifier);
        QDialog* details = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (details = Details(in)) != nullptr; }));
        return details;
    };
    QDialog* details = open(*window, "padded.bin");
    ASSERT_NE(details, nullptr);
    auto* list = details->findChild<QListWidget*>(QStringLiteral("detailsFields"));
    auto* hex = details->findChild<HeaderHexView*>(QStringLiteral("detailsHex"));
    auto* fix = details->findChild<QLabel*>(QStringLiteral("detailsFix"));
    auto* strip = details->findChild<ImageStrip*>(QStringLiteral("detailsStrip"));
    ASSERT_TRUE(list != nullptr && hex != nullptr && fix != nullptr && strip != nullptr);
    // The field with a fault first: its two bytes, and the two its fix writes.
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("CheckSum (1 fault)"));
    EXPECT_EQ(hex->FieldBytes(), (std::vector<std::uint32_t>{0x18E, 0x18F}));
    EXPECT_EQ(hex->FixBytes(), (std::vector<std::uint32_t>{0x18E, 0x18F}));
    EXPECT_TRUE(fix->text().contains(QStringLiteral("fix: write "))) << fix->text().toStdString();
    EXPECT_TRUE(hex->toPlainText().startsWith(QStringLiteral("0100  53 45 47 41 20 4D 45 47 41 20 44 52 49 56 45 20  "
                                                             "SEGA MEGA DRIVE ")))
        << hex->toPlainText().toStdString();
    // A click on a byte of the regions chooses that field.
    QTextCursor at(hex->document()->findBlockByNumber(15));
    at.setPosition(at.position() + 6 + 3 * 2);
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, hex->cursorRect(at).center());
    ASSERT_TRUE(WaitUntil([&] { return list->currentItem()->text() == QStringLiteral("Country"); }));
    EXPECT_EQ(hex->FieldBytes().front(), 0x1F0u);
    EXPECT_EQ(hex->FieldBytes().size(), 16u);
    EXPECT_TRUE(hex->FixBytes().empty());
    EXPECT_EQ(fix->text(), QStringLiteral("Country: no fault."));
    // The keys move through the list.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Copyright"));
    EXPECT_EQ(hex->FieldBytes().front(), 0x110u);
    const auto labels = [](const ImageStrip& s) {
        QStringList all;
        for (const ImageStrip::Segment& segment : s.Segments()) all << segment.label;
        return all;
    };
    EXPECT_EQ(labels(*strip).join(u'|').toStdString(), QStringList({QStringLiteral("program: 0x0 to 0x17FFF"),
                                           QStringLiteral("padding of 0xFF: 0x18000 to 0x1FFFF"),
                                           QStringLiteral("header: 0x100 to 0x1FF"),
                                           QStringLiteral("checksum sums the words of 0x200 to 0x1FFFF")})
                                                   .join(u'|')
                                                   .toStdString());
    QTest::keyClick(details, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Details(*window) == nullptr; }));

    details = open(*window, "mirrored.bin");
    ASSERT_NE(details, nullptr);
    strip = details->findChild<ImageStrip*>(QStringLiteral("detailsStrip"));
    EXPECT_EQ(labels(*strip).mid(0, 2).join(u'|').toStdString(),
              "program: 0x0 to 0xFFFF|second half repeats the first: 0x10000 to 0x1FFFF");
    QTest::keyClick(details, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Details(*window) == nullptr; }));

    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("ja-JP")});
    auto japanese = Open();
    details = open(*japanese, "padded.bin");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->findChild<QListWidget*>(QStringLiteral("detailsFields"))->currentItem()->text(),
              QStringLiteral("CheckSum (誤り 1 件)"));
    EXPECT_EQ(labels(*details->findChild<ImageStrip*>(QStringLiteral("detailsStrip"))).front(),
              QStringLiteral("プログラム: 0x0 から 0x17FFF"));
    // The faults, their fixes and the page's findings in Japanese too; the
    // bytes and offsets as they stand.
    const QString japaneseFix = details->findChild<QLabel*>(QStringLiteral("detailsFix"))->text();
    EXPECT_TRUE(japaneseFix.startsWith(QStringLiteral("誤り: 格納値 0x0005、計算値 0x"))) << japaneseFix.toStdString();
    EXPECT_TRUE(japaneseFix.contains(QRegularExpression(
        QStringLiteral("\n修正: ROM オフセット 0x18E に [0-9A-F]{2} [0-9A-F]{2} を書き込む（この形式ではファイルオフセット 0x18E）$"))))
        << japaneseFix.toStdString();
    const QString japanesePage = details->findChild<QPlainTextEdit*>(QStringLiteral("detailsText"))->toPlainText();
    for (const QString& said : {QStringLiteral("ファイルオフセット 0x100 のシステム名に \"SEGA\": プレーンなイメージ"),
                                QStringLiteral("プログラムの後、ROM オフセット 0x18000 から末尾まで 0xFF が 32,768 バイト続く"),
                                QStringLiteral("開始 0x00000000、終了 0x0001FFFF")}) {
        EXPECT_TRUE(japanesePage.contains(said)) << said.toStdString() << "\n" << japanesePage.toStdString();
    }
    for (const QString& english : {QStringLiteral("write "), QStringLiteral("offset"), QStringLiteral("bytes")}) {
        EXPECT_FALSE(japanesePage.contains(english)) << english.toStdString() << "\n" << japanesePage.toStdString();
    }
    // An image that no longer holds a header when Details is asked for says
    // so in Japanese too.
    QTest::keyClick(details, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return Details(*japanese) == nullptr; }));
    dir.Write("padded.bin", Bytes(0x20000, 'x'));
    QString said;
    RunWhen answer([] { return VisibleTopLevel<QMessageBox>(QString()) != nullptr; }, [&] {
        auto* box = VisibleTopLevel<QMessageBox>(QString());
        said = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ClickRow(*japanese, ShownRowOf(*japanese, "padded.bin"));
    QTest::keyClick(japanese->ResultList(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return answer.done; }));
    EXPECT_TRUE(said.endsWith(QStringLiteral("padded.bin を読み込めません: カートリッジのヘッダーがありません")))
        << said.toStdString();
}

// Dropped files without a header are counted.
TEST_F(ListTools, DroppedFilesWithoutAHeaderAreCounted) {
    English();
    auto window = Open();
    Drop(*window, {Url("a.bin"), Url("notes.txt"), Url("b.32x")});
    EXPECT_EQ(Counts(*window), QStringLiteral("2 of 2 rows · 2 images · checksum Ok 2, Bad 0 · "
                                              "files without a cartridge header: 1"));
}

// F5 and Ctrl+R list the folder again; Ctrl+Q closes the window.
TEST_F(ListTools, RefreshAndQuitKeys) {
    English();
    auto window = Open();
    EXPECT_EQ(Column0(*window), (Names{"..", "sub", "a.bin", "b.32x"}));
    dir.Write("c.bin", testing::MakeRom(0x1000));
    QTest::keyClick(window->ResultList(), Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    Names names = Column0(*window);
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ(names, (Names{"..", "sub", "a.bin", "b.32x", "c.bin"})) << "F5 shows the file added";

    dir.Write("d.bin", testing::MakeRom(0x1000));
    QTest::keyClick(window->ResultList(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    EXPECT_EQ(Column0(*window).size(), 6u) << "Ctrl+R too";

    QTest::keyClick(window->ResultList(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); })) << "Ctrl+Q closes the window";
}

// A listing the user stopped stays stopped, says so, and is not listed again
// when a DAT arrives; F5 lists it again. A typed folder that is not there
// says why the list is empty.
TEST_F(ListTools, AStoppedListingStaysStopped) {
    English();
    HeldAtThirdEntry entries;  // the first listing runs through
    auto window = Open(&entries);
    const Names whole = Column0(*window);
    entries.held = true;
    RunWhen stop([&] { return ProgressShown(*window); }, [&] {
        QTest::mouseClick(window->ActiveProgressDialog()->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        entries.held = false;
    });
    QTest::keyClick(window->ResultList(), Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return stop.done && !window->Busy(); }));
    const Names stopped = Column0(*window);
    EXPECT_LT(stopped.size(), whole.size());
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("Listing stopped after "))) << Counts(*window).toStdString();

    LoadDat(*window, WriteDat());
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22; }));
    EXPECT_EQ(Column0(*window), stopped) << "the DAT lists nothing again";
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("Listing stopped after ")));

    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->ResultList(), Qt::Key_F5);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    EXPECT_EQ(Column0(*window), whole);
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("4 of 4 rows"))) << Counts(*window).toStdString();

    TypeFolder(*window, QString::fromStdString(folder + "/missing"), Qt::Key_Return);
    EXPECT_TRUE(Counts(*window).startsWith(QString::fromStdString("No such folder: " + folder + "/missing")))
        << Counts(*window).toStdString();
}

// A DAT that arrives after the rows fills their DAT column in place from
// what each row kept of its image: nothing is listed or read again (the
// image is gone by then), and the row selected stays selected.
TEST_F(ListTools, ADatArrivingFillsItsColumnInPlace) {
    English();
    auto window = Open();
    const Names listed = Column0(*window);
    const auto rowOf = [&](const std::string& name) {
        for (int row = 0; row < window->Model()->rowCount(); ++row) {
            if (window->Model()->CellBytes(row, 0) == name) return row;
        }
        return -1;
    };
    ASSERT_GE(rowOf("a.bin"), 0);
    ClickRow(*window, window->Shown()->mapFromSource(window->Model()->index(rowOf("a.bin"), 0)).row());
    ASSERT_EQ(window->State().ListedFolder, folder);
    const std::string dat = WriteDat();
    std::filesystem::rename(folder + "/a.bin", dats.path() / "a.bin");
    int resets = 0;
    QObject::connect(window->Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    LoadDat(*window, dat);
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22; }));
    EXPECT_EQ(resets, 0) << "nothing listed again";
    EXPECT_EQ(Column0(*window), listed);
    EXPECT_EQ(window->Model()->CellBytes(rowOf("a.bin"), static_cast<int>(kDatColumn)), "Ok(Game A)");
    for (int row = 0; row < window->Model()->rowCount(); ++row) {
        if (window->Model()->CellBytes(row, 1) == "File" && row != rowOf("a.bin")) {
            EXPECT_EQ(window->Model()->CellBytes(row, static_cast<int>(kDatColumn)), "Unknown") << window->Model()->CellBytes(row, 0);
        }
    }
    EXPECT_EQ(window->ResultList()->FirstSelectedRow(), window->Shown()->mapFromSource(window->Model()->index(rowOf("a.bin"), 0)).row());
    EXPECT_TRUE(Counts(*window).contains(QStringLiteral("1 of 3 games"))) << Counts(*window).toStdString();
}

// The DATs dialog, from Ctrl+D: a DAT added through its chooser is read
// and remembered; the same DAT under another file is left out, named; a
// file that is not a DAT is not read, with why; Delete removes the selected
// one from the window and from what is remembered. A remembered DAT whose
// file is gone is said so in the dialog, not as an error at the start.
TEST_F(ListTools, DatsDialogAddsAndRemoves) {
    English();
    auto window = Open();
    const auto dialog = [&]() -> DatsDialog* {
        DatsDialog* found = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (found = window->findChild<DatsDialog*>()) != nullptr && found->isVisible(); }));
        return found;
    };
    const auto lines = [](DatsDialog* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->List()->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int column = 0; column < 6; ++column) {
                cells << (column == 5 ? QFileInfo(list->List()->topLevelItem(i)->text(column)).fileName()
                                      : list->List()->topLevelItem(i)->text(column));
            }
            texts.push_back(cells.join(QStringLiteral(" | ")).toStdString());
        }
        return texts;
    };
    const auto add = [&](DatsDialog* list, const std::string& path) {
        QTest::mouseClick(list->AddButton(), Qt::LeftButton);
        QFileDialog* chooser = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (chooser = list->Chooser()) != nullptr && chooser->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        const QString kept = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->setText(QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(kept);
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return list->Chooser() == nullptr && !window->DatsLoading(); }));
    };

    QTest::keyClick(window->ResultList(), Qt::Key_D, Qt::ControlModifier);
    DatsDialog* list = dialog();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->List()->topLevelItemCount(), 0);

    const std::string set = WriteDat();
    add(list, set);
    EXPECT_EQ(lines(list), Names{"Set | Read | 2024-12 | 1 of 3 | 1 of 3 | set.dat"});
    EXPECT_EQ(list->List()->selectedItems().size(), 1) << "the line added is selected: Delete acts on it";
    // The same file again: said, not read again.
    add(list, set);
    EXPECT_EQ(lines(list).size(), 1u);
    auto* message = list->findChild<QLabel*>(QStringLiteral("datMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QString::fromStdString("Already loaded, not read again: " + set));
    EXPECT_EQ(window->Model()->columnCount(), 22);
    EXPECT_EQ(WindowSettings().RememberedDats(), Names{set});

    const std::string again = (dats.path() / "again.dat").string();
    std::filesystem::copy_file(set, again);
    // A DAT loaded is not read again for the next Add while its file stays
    // as it was read. To show it, its version is rewritten here with the
    // file's size and time kept: the line still says the version read.
    {
        const auto stamp = std::filesystem::last_write_time(set);
        std::ifstream in(set, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        ASSERT_NE(text.find("2024-12"), std::string::npos);
        text.replace(text.find("2024-12"), 7, "2099-12");
        std::ofstream(set, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::last_write_time(set, stamp);
    }
    add(list, again);
    const std::string notDat = dats.Write("notes.dat", Bytes{'h', 'i', '\n'});
    add(list, notDat);
    const Names three = lines(list);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], "Set | Read | 2024-12 | 1 of 3 | 1 of 3 | set.dat");
    EXPECT_EQ(three[1], " | Left out: the same DAT as Set (2024-12) |  |  |  | again.dat");
    EXPECT_TRUE(three[2].starts_with(" | Not read: " + notDat + ":")) << three[2];
    EXPECT_TRUE(three[2].ends_with(" | notes.dat")) << three[2];
    EXPECT_FALSE(message->isVisible()) << "a new Add says its own";
    // At the dialog's first size the state shows whole, before the file.
    QHeaderView* titles = list->List()->header();
    EXPECT_LE(titles->sectionViewportPosition(1) + titles->sectionSize(1), list->List()->viewport()->width());

    // Delete on the selected line: that DAT goes; the same DAT in the other
    // file is read in its place.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    QTest::mouseClick(list->List()->viewport(), Qt::LeftButton, {},
                      list->List()->visualItemRect(list->List()->topLevelItem(0)).center());
    QTest::keyClick(list->List(), Qt::Key_Delete);
    ASSERT_TRUE(WaitUntil([&] { return !window->DatsLoading() && !window->Busy(); }));
    EXPECT_EQ(lines(list), (Names{"Set | Read | 2024-12 | 1 of 3 | 1 of 3 | again.dat",
                                  lines(list).size() > 1 ? lines(list)[1] : ""}));
    EXPECT_EQ(WindowSettings().RememberedDats(), Names{again}) << "set.dat forgotten; a file not read is not remembered";
    QTest::mouseClick(list->List()->viewport(), Qt::LeftButton, {},
                      list->List()->visualItemRect(list->List()->topLevelItem(0)).center());
    QTest::mouseClick(list->RemoveButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !window->DatsLoading() && !window->Busy(); }));
    EXPECT_EQ(window->Model()->columnCount(), 21) << "no DAT left, no DAT column";
    EXPECT_FALSE(window->StatusBar()->DatButton()->isVisible());
    EXPECT_TRUE(WindowSettings().RememberedDats().empty());
    QTest::keyClick(list->List(), Qt::Key_Escape);

    // The next start: a remembered DAT whose file is gone.
    ASSERT_TRUE(WaitUntil([&] { return window->findChild<DatsDialog*>() == nullptr; }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->ResultList(), Qt::Key_D, Qt::ControlModifier);
    add(dialog(), set);
    window.reset();
    std::filesystem::remove(set);
    ::testing::internal::CaptureStderr();
    window = Open();
    ASSERT_TRUE(WaitUntil([&] { return !window->DatsLoading() && !window->Busy(); }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("set.dat"), std::string::npos) << "no error at the start";
    EXPECT_FALSE(window->StatusBar()->DatButton()->isVisible());
    QTest::keyClick(window->ResultList(), Qt::Key_D, Qt::ControlModifier);
    list = dialog();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lines(list), Names{" | File gone |  |  |  | set.dat"});
    // Delete right after Ctrl+D: the first line is selected as the dialog opens.
    QTest::keyClick(list->List(), Qt::Key_Delete);
    EXPECT_TRUE(lines(list).empty());
    EXPECT_TRUE(WindowSettings().RememberedDats().empty());
}

// The counts read in either language: plural forms, the locale's digit
// grouping, cut with "…" when the window is narrow (whole in the tooltip),
// and gone as soon as a new listing starts.
TEST_F(ListTools, CountsReadInEitherLanguage) {
    const QLocale kept;
    const auto rows = [](MainDialog& window, int count) {
        tavrel::InfoRow info{};
        std::snprintf(info.CheckSum, sizeof info.CheckSum, "Ok(1)");
        std::vector<StoredRow> made;
        for (int i = 0; i < count; ++i) made.push_back(StoredRow::From(MakeFileRow("x" + std::to_string(i) + ".bin", info)));
        window.Model()->AppendRows(std::move(made));
        ASSERT_TRUE(WaitUntil([&] { return window.Model()->rowCount() > count && !Counts(window).startsWith(QStringLiteral("2 ")) &&
                                           !Counts(window).startsWith(QStringLiteral("4 ")); }));
    };

    English();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    HeldAtThirdEntry entries;
    auto window = Open(&entries);
    TypeFolder(*window, QString::fromStdString(folder + "/sub"), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    EXPECT_EQ(Counts(*window), QStringLiteral("2 of 2 rows · 1 image · checksum Ok 1, Bad 0"));
    rows(*window, 1500);
    EXPECT_EQ(Counts(*window), QStringLiteral("1,502 of 1,502 rows · 1,501 images · checksum Ok 1,501, Bad 0"));
    window->resize(window->minimumWidth(), window->height());
    QApplication::processEvents();
    QLabel* label = window->StatusBar()->CountsLabel();
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << label->text().toStdString();
    EXPECT_LT(label->text().size(), Counts(*window).size());
    EXPECT_EQ(label->toolTip(), Counts(*window));

    // A new listing clears the last one's counts at once.
    QString duringListing;
    entries.held = true;
    RunWhen look([&] { return ProgressShown(*window); }, [&] {
        duringListing = Counts(*window);
        entries.held = false;
    });
    TypeFolder(*window, QString::fromStdString(folder), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return look.done && !window->Busy(); }));
    EXPECT_EQ(duringListing, QStringLiteral("Listing…"));
    EXPECT_EQ(Counts(*window), QStringLiteral("4 of 4 rows · 2 images · checksum Ok 2, Bad 0"));
    window.reset();

    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("ja-JP")});
    QLocale::setDefault(QLocale(QStringLiteral("ja_JP")));
    window = Open();
    EXPECT_EQ(Counts(*window), QStringLiteral("4 行中 4 行 · イメージ 2 · チェックサム Ok 2、Bad 0"));
    rows(*window, 1500);
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("1,504 行中 1,504 行 · イメージ 1,502"))) << Counts(*window).toStdString();
    QLocale::setDefault(kept);
}

// "Include subfolders" lists the whole tree as the report tool's -r does,
// counts the DAT's games found in it, and is remembered.
TEST_F(ListTools, IncludeSubfoldersListsTheWholeTree) {
    English();
    const std::string dat = WriteDat();
    auto window = Open();
    LoadDat(*window, dat);
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("includeSubfolders"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("&Include subfolders"));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
    EXPECT_TRUE(box->isChecked());

    // The report tool's rows for the same tree, in the same order.
    const testing::ProcessResult tree = testing::RunProcess({TAVREL_REPORT_PATH, "--recursive", folder});
    Names expected = {".."};
    std::istringstream lines(tree.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) expected.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(Column0(*window), expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "sub/c.bin"), expected.end());
    EXPECT_TRUE(Counts(*window).endsWith(QStringLiteral("1 of 3 games of Set (2024-12) in this folder and below")))
        << Counts(*window).toStdString();

    // The ".." row only leads up: it is neither counted nor copied, as the
    // report tool's -r prints no such row.
    EXPECT_TRUE(Counts(*window).startsWith(QStringLiteral("3 of 3 rows · 3 images"))) << Counts(*window).toStdString();
    window->ResultList()->setFocus();
    QTest::keyClick(window->ResultList(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->ResultList(), Qt::Key_C, Qt::ControlModifier);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied.find("\n..\t"), std::string::npos) << copied;
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 4) << copied;

    // Details and paths reach the files below.
    EXPECT_EQ(RowPath(window->State().ListedFolder, "sub/c.bin"), folder + "/sub/c.bin");

    // Remembered: a new window starts with it; unchecked, one folder again.
    window.reset();
    auto again = Open();
    box = again->findChild<QCheckBox*>(QStringLiteral("includeSubfolders"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Column0(*again), expected);
    QTest::keyClick(again->ResultList(), Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return !again->Busy() && !box->isChecked(); }));
    EXPECT_EQ(Column0(*again), (Names{"..", "sub", "a.bin", "b.32x"}));
}

// Save dialogs suggest a name and open where the user saved last; Ctrl+E
// without a file manager gives the folder's path to copy.
TEST_F(ListTools, SaveDialogsSuggestAndCtrlEExplains) {
    English();
    const std::string dat = WriteDat();
    // What the Save list dialog suggests, and where it opens, in a window
    // just opened.
    const auto saveListDialog = [&](QString* suggested, QString* at) {
        auto window = Open();
        RunWhen look([] { return VisibleTopLevel<QFileDialog>(QStringLiteral("saveListDialog")) != nullptr; }, [&] {
            auto* dialog = VisibleTopLevel<QFileDialog>(QStringLiteral("saveListDialog"));
            *suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            *at = dialog->directory().absolutePath();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(window->ResultList(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(look.done);
    };
    QString suggested, at;
    saveListDialog(&suggested, &at);
    EXPECT_EQ(suggested, QString::fromStdString(dir.path().filename().string() + ".tsv"));
    EXPECT_EQ(at, QDir::homePath());

    // A fixdat saved elsewhere: its DAT's name suggested, and that folder
    // is where the next dialog opens.
    TempDir out;
    {
        auto window = Open();
        LoadDat(*window, dat);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window->ResultList(), Qt::Key_M, Qt::ControlModifier);
        QDialog* missing = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            return (missing = window->findChild<QDialog*>(QStringLiteral("missingGames"))) != nullptr && missing->isVisible();
        }));
        RunWhen save([] { return VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog")) != nullptr; }, [&] {
            auto* dialog = VisibleTopLevel<QFileDialog>(QStringLiteral("saveFixdatDialog"));
            suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            TypeFileName(dialog, out.path().string() + "/fix.xml");
        });
        QTest::mouseClick(missing->findChild<QPushButton*>(QStringLiteral("saveFixdat")), Qt::LeftButton);
        ASSERT_TRUE(save.done);
        EXPECT_EQ(suggested, QStringLiteral("Set (2024-12) (fixdat).xml"));
    }
    saveListDialog(&suggested, &at);
    EXPECT_EQ(at, QString::fromStdString(out.path().string()));

    // No program to open a folder with: a message with its path.
    auto window = Open();
    TempDir nothing;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(nothing.path().string()));
    ClickRow(*window, 2);
    QTest::keyClick(window->ResultList(), Qt::Key_E, Qt::ControlModifier);
    qputenv("PATH", path);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = window->findChild<QMessageBox*>(QStringLiteral("noFileManager"))) != nullptr; }));
    EXPECT_EQ(box->informativeText(), QString::fromStdString(folder));
    QTest::keyClick(box, Qt::Key_Escape);
}

}  // namespace
}  // namespace tavrel::uitest
