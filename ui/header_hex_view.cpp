/*
 * Shows header bytes as a fixed-pitch hex dump, sixteen per line, each line led by its ROM offset
 * counted from 0x100. The column constants are shared by the text layout, the marking and the
 * caret mapping, so a change to the line format must move kHexColumn and kTextColumn with it.
 * ShowField records ROM offsets to mark, Mark turns them into extra selections over both the hex
 * pair and the character, and caret moves are mapped back to a ROM offset and emitted as
 * ByteChosen.
 */
#include "ui/header_hex_view.h"

#include <QFontDatabase>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

namespace tavrel {

namespace {

constexpr std::uint32_t kFirst = 0x100;
constexpr int kHexColumn = 6;                        // "0100  " then the bytes
// 6 + 48 + 1 = 55: sixteen "XX " cells, then one separating space.
constexpr int kTextColumn = kHexColumn + 16 * 3 + 1;  // then the bytes as text

}  // namespace

HeaderHexView::HeaderHexView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // A caret on the offset, the gap or past the text gives -1, and no signal is sent.
        const int byte = ByteAtCaret();
        if (byte >= 0) emit ByteChosen(kFirst + static_cast<std::uint32_t>(byte));
    });
}

void HeaderHexView::SetHeader(const std::vector<unsigned char>& header) {
    QString text;
    for (std::size_t line = 0; line * 16 < header.size(); ++line) {
        QString hex;
        QString chars;
        for (std::size_t i = line * 16; i < std::min(header.size(), line * 16 + 16); ++i) {
            // Each byte takes three characters, two uppercase hex digits and a space.
            hex += QStringLiteral("%1 ").arg(header[i], 2, 16, QLatin1Char('0')).toUpper();
            // Only printable ASCII 0x20 to 0x7E is shown as itself; every other byte is a dot.
            chars += header[i] >= 0x20 && header[i] < 0x7F ? QChar(header[i]) : QLatin1Char('.');
        }
        if (line > 0) text += QLatin1Char('\n');
        text += QStringLiteral("%1  ").arg(kFirst + line * 16, 4, 16, QLatin1Char('0')).toUpper() +
                hex.leftJustified(16 * 3) + QLatin1Char(' ') + chars;
    }
    // Blocks signals while the text is replaced, so the caret moving during setPlainText emits no
    // ByteChosen.
    const QSignalBlocker quiet(this);
    setPlainText(text);
    const QFontMetrics metrics(font());
    // Wide enough for 73 digit-width characters (the text column, 16 characters, 2 spare) plus
    // frame and scroll bar.
    setMinimumWidth(metrics.horizontalAdvance(QString(kTextColumn + 16 + 2, QLatin1Char('0'))) +
                    2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

void HeaderHexView::ShowField(const HeaderField* field) {
    fieldBytes_.clear();
    fixBytes_.clear();
    if (field != nullptr) {
        for (std::uint32_t i = 0; i < field->size; ++i) fieldBytes_.push_back(field->romOffset + i);
        for (const HeaderFault& fault : field->faults) {
            // Only the first fault that writes bytes is marked; faults with no romBytes are passed
            // over.
            if (fault.romBytes.empty()) continue;
            for (std::size_t i = 0; i < fault.romBytes.size(); ++i) {
                fixBytes_.push_back(fault.romOffset + static_cast<std::uint32_t>(i));
            }
            break;
        }
    }
    Mark();
}

void HeaderHexView::Mark() {
    QList<QTextEdit::ExtraSelection> marks;
    const auto mark = [&](std::uint32_t romOffset, const QTextCharFormat& format) {
        // Offsets outside 0x100 to 0x1FF have no place in the view and are skipped.
        if (romOffset < kFirst || romOffset >= kFirst + 0x100) return;
        const int index = static_cast<int>(romOffset - kFirst);
        const QTextBlock block = document()->findBlockByNumber(index / 16);
        if (!block.isValid()) return;
        for (const auto& [column, length] : {std::pair{kHexColumn + 3 * (index % 16), 2},
                                              std::pair{kTextColumn + index % 16, 1}}) {
            QTextEdit::ExtraSelection selection;
            selection.format = format;
            selection.cursor = QTextCursor(block);
            selection.cursor.setPosition(block.position() + column);
            selection.cursor.setPosition(block.position() + column + length, QTextCursor::KeepAnchor);
            marks.append(selection);
        }
    };
    QTextCharFormat fieldFormat;
    fieldFormat.setBackground(palette().color(QPalette::Highlight).lighter(160));
    QTextCharFormat fixFormat;
    fixFormat.setBackground(QColor(0xF4, 0xB4, 0x40));
    fixFormat.setFontUnderline(true);
    fixFormat.setFontWeight(QFont::Bold);
    for (std::uint32_t offset : fieldBytes_) mark(offset, fieldFormat);
    for (std::uint32_t offset : fixBytes_) mark(offset, fixFormat);
    setExtraSelections(marks);
}

int HeaderHexView::ByteAtCaret() const {
    const QTextCursor caret = textCursor();
    const int line = caret.blockNumber();
    const int column = caret.positionInBlock();
    int inLine = -1;
    // Columns 6, 7 and 8 all give byte 0, so the space after a pair belongs to it; column 54 falls
    // between both ranges.
    if (column >= kHexColumn && column < kHexColumn + 16 * 3) inLine = (column - kHexColumn) / 3;
    if (column >= kTextColumn && column < kTextColumn + 16) inLine = column - kTextColumn;
    return inLine < 0 ? -1 : line * 16 + inLine;
}

}  // namespace tavrel
