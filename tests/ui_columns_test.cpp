// The result list's columns as the user arranges them: hidden and shown
// through the titles' menu, moved by dragging a title, reset, remembered
// across a restart; every title explains its column in both languages.
#include <QHelpEvent>
#include <QToolTip>
#include <fstream>
#include <iterator>

#include "tests/ui_window_fixture.h"
#include "ui/column_help.h"

namespace tavrel::uitest {
namespace {

class Columns : public Window {
protected:
    static QHeaderView* Titles(MainDialog& window) { return window.ResultList()->header(); }

    // The titles as shown, left to right, hidden ones left out.
    static QStringList Shown(MainDialog& window) {
        QStringList titles;
        QHeaderView* header = Titles(window);
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column)) titles << header->model()->headerData(column, Qt::Horizontal).toString();
        }
        return titles;
    }

    static QPoint TitleCenter(MainDialog& window, int column) {
        QHeaderView* header = Titles(window);
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
    }

    // Right-clicks a title and clicks the menu item named `item`; returns
    // whether it could be chosen (a disabled item leaves the menu open, and
    // Escape closes it).
    static bool ChooseInTitleMenu(MainDialog& window, const QString& item) {
        QHeaderView* header = Titles(window);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() != item || !action->isEnabled()) continue;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        const QPoint at = TitleCenter(window, 1);
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &right);
        return chosen;
    }

    // Drags the title of `column` onto the title now at visual place `to`.
    static void DragTitle(MainDialog& window, int column, int to) {
        QHeaderView* header = Titles(window);
        const QPoint from = TitleCenter(window, column);
        const int target = header->logicalIndex(to);
        const QPoint onto(header->sectionViewportPosition(target) + 3, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) QTest::mouseMove(header->viewport(), from + (onto - from) * step / 10);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onto);
    }
};

TEST_F(Columns, HiddenMovedResetAndRemembered) {
    auto window = Open();
    QHeaderView* header = Titles(*window);
    const QStringList all = Shown(*window);
    ASSERT_EQ(all.size(), 21);

    ASSERT_TRUE(ChooseInTitleMenu(*window, QStringLiteral("CartnameJ")));
    ASSERT_TRUE(ChooseInTitleMenu(*window, QStringLiteral("MEMO")));
    QStringList expected = all;
    expected.removeAll(QStringLiteral("CartnameJ"));
    expected.removeAll(QStringLiteral("MEMO"));
    EXPECT_EQ(Shown(*window), expected);
    EXPECT_FALSE(ChooseInTitleMenu(*window, QStringLiteral("FileName")));
    EXPECT_EQ(Shown(*window), expected) << "the file's name always shows";

    // CRC32 dragged next to FileName; nothing goes before FileName.
    DragTitle(*window, 20, 1);
    expected.removeAll(QStringLiteral("CRC32"));
    expected.insert(1, QStringLiteral("CRC32"));
    EXPECT_EQ(Shown(*window), expected);
    DragTitle(*window, 2, 0);
    EXPECT_EQ(Shown(*window).first(), QStringLiteral("FileName"));
    expected = Shown(*window);
    EXPECT_EQ(header->sectionSize(0), ResultListView::kFirstColumnWidth);

    // Remembered across a restart, and the DAT column, arriving later,
    // keeps the place it was given.
    window.reset();
    window = Open();
    EXPECT_EQ(Shown(*window), expected);
    const std::string text = "clrmamepro ( name \"Set\" )\ngame ( name \"G\" rom ( name g.md size 1 crc 00000001 ) )\n";
    const std::string dat = dir.Write("set.dat", Bytes(text.begin(), text.end()));
    Drop(*window, {QUrl::fromLocalFile(QString::fromStdString(dat))});
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22 && !window->DatsLoading(); }));
    DragTitle(*window, 21, 1);
    expected.insert(1, QStringLiteral("DAT"));
    EXPECT_EQ(Shown(*window), expected);
    window.reset();
    window = Open();
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22 && !window->DatsLoading(); }));
    EXPECT_EQ(Shown(*window), expected);

    ASSERT_TRUE(ChooseInTitleMenu(*window, QStringLiteral("列を元に戻す")));
    QStringList natural = all;
    natural << QStringLiteral("DAT");
    EXPECT_EQ(Shown(*window), natural);
    window.reset();
    window = Open();
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22 && !window->DatsLoading(); }));
    EXPECT_EQ(Shown(*window), natural);
}

// A column whose texts come later (the DAT column, after every start) is
// fitted when they come; a column hidden and shown again is fitted too, and
// its width is not kept as one the user chose.
TEST_F(Columns, ColumnsFitTextsThatComeLater) {
    std::ifstream in(folder + "/a.bin", std::ios::binary);
    const Bytes a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X",
                  static_cast<unsigned>(~Crc32Update(a.data(), static_cast<std::int64_t>(a.size()), 0xFFFFFFFFu)));
    const std::string name = "A Game With A Long Name (Japan, USA, Europe) (Rev 1)";
    const std::string text = "clrmamepro ( name \"Set\" )\ngame ( name \"" + name + "\" rom ( name a.bin size " +
                             std::to_string(a.size()) + " crc " + crc + " ) )\n";
    const std::string dat = dir.Write("set.dat", Bytes(text.begin(), text.end()));
    const QString verdict = QString::fromStdString("Ok(" + name + ")");
    for (int start = 0; start < 2; ++start) {
        auto window = Open();
        if (start == 0) Drop(*window, {QUrl::fromLocalFile(QString::fromStdString(dat))});  // then remembered
        ASSERT_TRUE(WaitUntil([&] { return window->Model()->columnCount() == 22 && !window->DatsLoading() && !window->Busy(); }));
        const int row = [&] {
            for (int r = 0; r < window->Model()->rowCount(); ++r) {
                if (window->Model()->CellBytes(r, 0) == "a.bin") return r;
            }
            return -1;
        }();
        ASSERT_GE(row, 0);
        ASSERT_EQ(window->Model()->CellText(row, static_cast<int>(kDatColumn)), verdict);
        const int needed = window->ResultList()->fontMetrics().horizontalAdvance(verdict);
        EXPECT_GE(Titles(*window)->sectionSize(static_cast<int>(kDatColumn)), needed) << "start " << start;
    }
    auto window = Open();
    QHeaderView* header = Titles(*window);
    const int fitted = header->sectionSize(7);  // CartnameE
    const QString title = header->model()->headerData(7, Qt::Horizontal).toString();
    ASSERT_GT(fitted, ResultListView::kColumnWidth);
    ASSERT_TRUE(ChooseInTitleMenu(*window, title));
    ASSERT_TRUE(header->isSectionHidden(7));
    ASSERT_TRUE(ChooseInTitleMenu(*window, title));
    EXPECT_FALSE(header->isSectionHidden(7));
    EXPECT_EQ(header->sectionSize(7), fitted);
    EXPECT_FALSE(window->ResultList()->UserWidths().contains(7)) << "no width the user chose";
}

// Every title tells what its column holds, in the user's language; the
// tooltip shows over the title.
TEST_F(Columns, TitlesExplainTheirColumns) {
    auto window = Open();
    const auto helps = [&] {
        QStringList texts;
        for (int column = 0; column < window->Model()->columnCount(); ++column) {
            texts << window->Model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        }
        texts << ColumnHelp(static_cast<int>(kDatColumn));  // shown with DATs
        return texts;
    };
    const QStringList japanese = helps();
    language.reset();
    language = std::make_unique<Translations>(QStringList{QStringLiteral("en-US")});
    const QStringList english = helps();
    for (int column = 0; column < 22; ++column) {
        EXPECT_FALSE(english[column].isEmpty()) << column;
        EXPECT_NE(japanese[column], english[column]) << "translated: " << english[column].toStdString();
    }
    EXPECT_TRUE(english[10].contains(QStringLiteral("0x190"))) << "SupDevice";
    EXPECT_TRUE(english[16].contains(QStringLiteral("memo"))) << "MEMO";

    QHeaderView* header = Titles(*window);
    const QPoint at = TitleCenter(*window, 10);
    QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &help);
    EXPECT_TRUE(WaitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == english[10]; }))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

}  // namespace
}  // namespace tavrel::uitest
