/*
 * Holds the tooltip text of each result-list column in a fixed table and looks it up by column
 * index, translating at lookup time. The strings are only marked for extraction where the table is
 * defined; the translation itself happens when a column's help is asked for. Both steps use the
 * context "tavrel::ColumnHelp", which must stay identical for a translation to be found.
 */
#include "ui/column_help.h"

#include <QCoreApplication>
#include <iterator>

namespace tavrel {

namespace {

// Indexed by logical column: entry 0 is the file name and entry 21 the DAT column. A column added
// to the list needs its text inserted at the same index, or every later tooltip shifts by one.
constexpr const char* kHelp[] = {
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The file's name; an archive's member as archive#member, and with Include subfolders its "
                      "path below the listed folder. This column's width is fixed."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "File (an image with a cartridge header) or Folder."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The file's size in bytes, a copier header included."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "How the file holds the ROM: BIN (as it runs), SMD (16 KiB blocks, odd bytes first) or MD "
                      "(two halves), with or without a 512-byte copier header in front."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The system name at ROM offset 0x100, such as SEGA MEGA DRIVE, SEGA GENESIS or SEGA 32X."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The domestic (Japanese) title at 0x120, read as Shift-JIS."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The overseas title at 0x150."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The copyright line at 0x110: (C), the maker's code, year and month; a T- code is followed "
                      "by (code=maker), Unknown when the code is not known."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The product type at 0x180: GM(Game), AI(Education); any other type shows as (Unkonw)."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The product code and revision at 0x183, such as T-48073 -00; DATs know many games by it."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The devices the game supports, from the letters at 0x190 (J Joypad, 6 6-button Joypad, "
                      "M Mega Mouse, C CD-ROM...); No Information when there are none."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The ROM's size by its start and end at 0x1A0; (Size Mismatch) when the file's size, "
                      "without a copier header, differs."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The work RAM's size by its start and end at 0x1A8."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The backup RAM at 0x1B0: RA and its two type bytes in hex; No Information without."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The backup RAM's size by its start and end at 0x1B4."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The modem field at 0x1BC; No Support when it is blank."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The memo at 0x1C8."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The regions at 0x1F0, by letter (J Japan, U USA, E Europe, A Asia...) or by name; No "
                      "Information when blank."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The checksum at 0x18E against the 16-bit sum of the ROM from 0x200: Ok(sum), or "
                      "Bad(stored,CALC = computed(difference)). Details (Alt+Return) says what to write."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp", "The CRC-16 of the whole file, as it is stored."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "The CRC-32 of the whole file, as it is stored (DATs give the CRC-32 of the ROM as it "
                      "runs, which the DAT column compares)."),
    QT_TRANSLATE_NOOP("tavrel::ColumnHelp",
                      "What the DATs say of the ROM as it runs: Ok(game), Baddump(game), Overdump(game) (a good "
                      "dump with padding or a mirror after it), Unknown(starts with game), Unknown(serial ...: "
                      "game) when only the product code matches, or Unknown."),
};

}  // namespace

// Any index outside the table gives an empty string rather than a tooltip. With 22 entries, column
// 21 is the last with help, and column 22 or -1 returns empty.
QString ColumnHelp(int column) {
    if (column < 0 || column >= static_cast<int>(std::size(kHelp))) return {};
    // QT_TRANSLATE_NOOP left the English text untouched, so the translation is looked up here
    // under the same context the table used.
    return QCoreApplication::translate("tavrel::ColumnHelp", kHelp[column]);
}

}  // namespace tavrel
