/*
 * Checks BuildInfoRow and its helpers by turning fixture-made headers into an InfoRow's text
 * slots. Build writes the same 256 header bytes at 0x100 of a temporary file and into a RomHeader,
 * so the length and sums BuildInfoRow reads from the path agree with the struct passed beside it.
 * Diagnostic lines go to whatever stream SetDiagnosticStream last set, so each call sets one first
 * and restores stdout after. Cases cover slot access by number, every field's decoding, the ROM
 * size against the file length per layout, backup RAM, empty fields, any byte fill, a vanished
 * file and lengths past 4 GiB.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::HeaderBytes;
using testing::HeaderFields;
using testing::TempDir;

// Builds a row for a file of `fileSize` bytes holding the header at 0x100,
// and captures the diagnostic lines written meanwhile.
struct Built {
    InfoRow row;
    std::string diagnostics;
};

Built Build(const HeaderFields& fields, std::size_t fileSize = 0x400, int layout = 1) {
    TempDir dir;
    Bytes file(fileSize, 0);
    const Bytes header = HeaderBytes(fields);
    std::memcpy(file.data() + 0x100, header.data(), 256);
    const std::string path = dir.Write("rom.bin", file);
    RomHeader rom;
    std::memcpy(&rom, header.data(), 256);

    Built built;
    // Zeroed first so any slot BuildInfoRow leaves unwritten reads as an empty string.
    std::memset(&built.row, 0, sizeof built.row);
    // The temporary file gathers what BuildInfoRow prints; it must be rewound before reading it
    // back, and stdout restored so later tests print normally.
    std::FILE* capture = std::tmpfile();
    SetDiagnosticStream(capture);
    BuildInfoRow(path.c_str(), layout, rom, &built.row);
    SetDiagnosticStream(stdout);
    std::rewind(capture);
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) built.diagnostics.append(buffer, n);
    std::fclose(capture);
    return built;
}

// Only ' ' is removed, and only at the end: a trailing tab stays, leading spaces stay, and an
// all-space or empty text becomes "".
TEST(TrimTrailingSpaces, OnlySpacesAtTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"ABC   ", "ABC"}, {"  ABC", "  ABC"}, {"    ", ""}, {"", ""}, {"A\t ", "A\t"}, {"A B ", "A B"},
    };
    for (const auto& [in, out] : cases) {
        char text[32];
        std::strcpy(text, in);
        TrimTrailingSpaces(text);
        EXPECT_STREQ(text, out);
    }
}

TEST(SwapBytes32, ReversesBytes) {
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapBytes32(0xFF000000u), 0x000000FFu);
}

// Found by fuzzing: slots are reached by number without running a pointer
// past the first slot's array; each number names its own member.
TEST(InfoRow, SlotsByNumber) {
    InfoRow row;
    // Listed in slot order, so Slot(k) must hand back the very member pointer, not one reached by
    // stepping past FileSize's array.
    const char* named[kInfoSlotCount] = {row.FileSize, row.Format,  row.SEGA_ID,  row.CartnameJ, row.CartnameE,
                                         row.Copyright, row.Product, row.CartCode, row.SupDevice, row.ROMSize,
                                         row.RAMSize,  row.SRAMInfo, row.SRAMSize, row.MODEMInfo, row.MEMO,
                                         row.Country,  row.CheckSum, row.CRC16,    row.CRC32};
    for (std::size_t k = 0; k < kInfoSlotCount; ++k) EXPECT_EQ(row.Slot(k), named[k]) << kInfoSlotNames[k];
}

TEST(BuildInfoRow, DecodesEveryField) {
    HeaderFields f;
    f.systemType = "SEGA 32X";
    f.domesticTitle = "  TITLE J";
    f.overseasTitle = "TITLE E";
    f.copyright = "(C)T-81 1992.JUL";
    f.productType = "GM";
    f.productCode = "T-81026 -00";
    f.ioSupport = "J6";
    f.romStart = 0;
    f.romEnd = 0x3FF;
    f.ramStart = 0x00FF0000;
    f.ramEnd = 0x00FFFFFF;
    f.sramTag = "RA";
    f.sramCode1 = 0xF8;
    f.sramCode2 = 0x05;
    f.sramStart = 0x00200001;
    f.sramEnd = 0x0020FFFF;
    f.modemInfo = "MODEM";
    f.memo = "NOTE";
    f.regions = "JUE";
    f.checksum = 0;
    // The range 0 to 0x3FF holds 1,024 bytes, equal to the 0x400-byte file, so ROMSize carries no
    // mismatch and one diagnostic line is written.
    const Built b = Build(f, 0x400);
    const InfoRow& r = b.row;
    EXPECT_STREQ(r.FileSize, "1024");
    EXPECT_STREQ(r.Format, "BIN,No Header");
    EXPECT_STREQ(r.SEGA_ID, "SEGA 32X");
    EXPECT_STREQ(r.CartnameJ, "  TITLE J");
    EXPECT_STREQ(r.CartnameE, "TITLE E");
    // The digits after "T-" name the publisher looked up and appended in parentheses.
    EXPECT_STREQ(r.Copyright, "(C)T-81 1992.JUL(81=Acclaim/Flying Edge )");
    EXPECT_STREQ(r.Product, "GM(Game)");
    EXPECT_STREQ(r.CartCode, "T-81026 -00");
    EXPECT_STREQ(r.SupDevice, "Joypad,6-button Joypad");
    EXPECT_STREQ(r.ROMSize, "1024");
    // RAMSize is end - start + 1: 0xFFFFFF - 0xFF0000 + 1 = 65,536; SRAMSize below is 0x20FFFF -
    // 0x200001 + 1 = 65,535.
    EXPECT_STREQ(r.RAMSize, "65536");
    EXPECT_STREQ(r.SRAMInfo, "RA[F8][5]");
    EXPECT_STREQ(r.SRAMSize, "65535");
    EXPECT_STREQ(r.MODEMInfo, "MODEM");
    EXPECT_STREQ(r.MEMO, "NOTE");
    EXPECT_STREQ(r.Country, "Japan,USA,Europe");
    EXPECT_STREQ(r.CheckSum, "Ok(0)");  // the data from 0x200 is all zeros
    EXPECT_EQ(std::strlen(r.CRC16), 4u);
    EXPECT_EQ(std::strlen(r.CRC32), 8u);
    EXPECT_EQ(b.diagnostics, "ROMSize  : 1024 Bytes\n");
    EXPECT_NE(std::string(r.FilePath).find("rom.bin"), std::string::npos);
}

TEST(BuildInfoRow, CopyrightAndPublisherCode) {
    // The cases show the code taken as up to three characters after "T-", trailing spaces dropped:
    // "81 " gives 81, "8 1" stays whole, nothing after "T-" gives an empty code, and no "T-" gives
    // no suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"(C)SEGA 1991.APR", "(C)SEGA 1991.APR"},
        {"(C)T-81 1992.JUL", "(C)T-81 1992.JUL(81=Acclaim/Flying Edge )"},
        {"(C)ACME 1993 T-", "(C)ACME 1993 T-(=Unknown)"},
        {"(C)T-999 1993", "(C)T-999 1993(999=Unknown)"},
        {"(C)T-8 1 1993", "(C)T-8 1 1993(8 1=Unknown)"},
        {"(C)T-18 1990", "(C)T-18 1990(18=Technosoft)"},
    };
    for (const auto& [copyright, text] : cases) {
        HeaderFields f;
        f.copyright = copyright;
        EXPECT_STREQ(Build(f).row.Copyright, text) << copyright;
    }
}

TEST(BuildInfoRow, RomSizeAgainstFileLength) {
    struct Case {
        std::uint32_t romStart, romEnd;
        std::size_t fileSize;
        int layout;
        const char* text;
        bool line;
    } cases[] = {
        {0, 0x7FFFF, 524288, 1, "524288", true},
        {0, 0x7FFFF, 524800, 4, "524288", false},
        {0, 0x7FFFF, 524288, 4, "524288(Size Mismatch)", false},
        {0, 0x7FFFF, 524800, 2, "524288", false},
        {0, 0x7FFFF, 524288, 6, "524288", true},
        {0, 0x7FFFF, 524289, 1, "524288(Size Mismatch)", false},
        {0x200, 0xFF, 1024, 1, "-256(Size Mismatch)", false},
    };
    for (const Case& c : cases) {
        HeaderFields f;
        f.romStart = c.romStart;
        f.romEnd = c.romEnd;
        const Built b = Build(f, c.fileSize, c.layout);
        EXPECT_STREQ(b.row.ROMSize, c.text) << c.fileSize << " layout " << c.layout;
        EXPECT_EQ(b.diagnostics, c.line ? "ROMSize  : 524288 Bytes\n" : "") << c.fileSize << " layout " << c.layout;
    }
}

TEST(BuildInfoRow, RamAndBackupRam) {
    HeaderFields f;
    // A range of one address, 0 to 0, counts as 1 byte.
    f.ramStart = 0;
    f.ramEnd = 0;
    // A blank tag, like one starting with a zero byte below, gives "No Information" and an empty
    // size whatever range follows.
    f.sramTag = "  ";
    f.sramStart = 0x00200001;
    f.sramEnd = 0x0020FFFF;
    Built b = Build(f);
    EXPECT_STREQ(b.row.RAMSize, "1");
    EXPECT_STREQ(b.row.SRAMInfo, "No Information");
    EXPECT_STREQ(b.row.SRAMSize, "");

    f.sramTag = std::string("\0A", 2);
    b = Build(f);
    EXPECT_STREQ(b.row.SRAMInfo, "No Information");
    EXPECT_STREQ(b.row.SRAMSize, "");

    f.sramTag = "R ";  // one space is a tag; it is not trimmed
    f.sramCode1 = 0x20;
    f.sramCode2 = 0x00;
    b = Build(f);
    // Tag, then both codes in hex in brackets without zero padding: 0x20 as "20", 0x00 as "0"; an
    // earlier case shows 0x05 as "5".
    EXPECT_STREQ(b.row.SRAMInfo, "R [20][0]");
    EXPECT_STREQ(b.row.SRAMSize, "65535");
}

TEST(BuildInfoRow, EmptyTextsAndFallbacks) {
    HeaderFields f;
    f.domesticTitle = "";
    f.overseasTitle = "";
    f.modemInfo = "";
    f.memo = "";
    f.ioSupport = "";
    f.regions = "";
    f.productType = "";
    const Built b = Build(f);
    EXPECT_STREQ(b.row.CartnameJ, "");
    EXPECT_STREQ(b.row.CartnameE, "");
    EXPECT_STREQ(b.row.MODEMInfo, "No Support");
    EXPECT_STREQ(b.row.MEMO, "");
    EXPECT_STREQ(b.row.SupDevice, "No Information");
    EXPECT_STREQ(b.row.Country, "No Information");
    EXPECT_STREQ(b.row.Product, "(Unkonw)");
}

// Every byte value is accepted, and no slot runs past its end.
TEST(BuildInfoRow, HeadersFullOfAnyByte) {
    // 'A', 'J' and ' ' are chosen to hit the letters the device and region fields decode.
    for (int fill : {0x00, 0xFF, int{'A'}, int{'J'}, int{' '}}) {
        TempDir dir;
        Bytes file(0x400, 0);
        std::memset(file.data() + 0x100, fill, 256);
        const std::string path = dir.Write("rom.bin", file);
        RomHeader header;
        std::memset(&header, fill, sizeof header);
        InfoRow row;
        std::memset(&row, 0, sizeof row);
        SetDiagnosticStream(nullptr);
        BuildInfoRow(path.c_str(), 1, header, &row);
        SetDiagnosticStream(stdout);
        for (std::size_t k = 0; k < kInfoSlotCount; ++k) {
            // A length below kInfoSlotSize leaves room for the terminator in every slot.
            EXPECT_LT(std::strlen(row.Slot(k)), kInfoSlotSize) << kInfoSlotNames[k] << " fill " << fill;
        }
        EXPECT_STREQ(row.Format, "BIN,No Header");
    }
}

TEST(BuildInfoRow, FileThatVanishedGivesZeroLengthAndEmptyDigests) {
    HeaderFields f;
    const Bytes header = HeaderBytes(f);
    RomHeader rom;
    std::memcpy(&rom, header.data(), 256);
    InfoRow row;
    std::memset(&row, 0, sizeof row);
    SetDiagnosticStream(nullptr);
    // With no file to read the length is 0 and no digests are made, yet every field is still
    // decoded from the RomHeader passed in.
    BuildInfoRow("/nonexistent/tavrel/rom.bin", 1, rom, &row);
    SetDiagnosticStream(stdout);
    EXPECT_STREQ(row.FileSize, "0");
    EXPECT_STREQ(row.CheckSum, "Ok(0)");
    EXPECT_STREQ(row.CRC16, "");
    EXPECT_STREQ(row.CRC32, "");
    EXPECT_STREQ(row.SEGA_ID, "SEGA MEGA DRIVE");
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// Lengths past 2 GiB and 4 GiB: shown whole, compared in 32 bits, and never
// matching from 4 GiB on.
TEST(FormatRomSize, LargeFiles) {
    // FormatRomSize takes a 64-bit length, so the header range is checked against lengths that 32
    // bits cannot hold.
    testing::HeaderFields f;
    f.romStart = 0;
    f.romEnd = 0x7FFFF;
    const testing::Bytes bytes = testing::HeaderBytes(f);
    RomHeader header;
    std::memcpy(&header, bytes.data(), 256);
    struct Case {
        std::uint64_t length;
        int layout;
        const char* text;
    } cases[] = {
        {524288, 1, "524288"},
        {524288 + 0x100000000ull, 1, "524288(Size Mismatch)"},
        {524800 + 0x100000000ull, 4, "524288(Size Mismatch)"},
        {0x80000000ull, 1, "524288(Size Mismatch)"},
    };
    SetDiagnosticStream(nullptr);
    for (const Case& c : cases) {
        char slot[kInfoSlotSize] = {};
        FormatRomSize(c.length, c.layout, header, slot);
        EXPECT_STREQ(slot, c.text) << c.length;
    }
    // A range of 0xFFFFFFFF bytes and a file of 4 GiB - 1 match in 32 bits.
    f.romEnd = 0xFFFFFFFE;
    const testing::Bytes wide = testing::HeaderBytes(f);
    std::memcpy(&header, wide.data(), 256);
    char slot[kInfoSlotSize] = {};
    FormatRomSize(0xFFFFFFFFull, 1, header, slot);
    EXPECT_STREQ(slot, "-1");
    SetDiagnosticStream(stdout);
}

TEST(GetFileLength, SparseFilesPast4GiB) {
    testing::TempDir dir;
    const std::string path = dir.Write("big.bin", {});
    // Extending the empty file to 5 GiB leaves it sparse, so GetFileLength must return the whole
    // 64-bit size.
    ASSERT_EQ(::truncate(path.c_str(), 0x140000000ll), 0);
    EXPECT_EQ(GetFileLength(path.c_str()), 0x140000000ull);
}

}  // namespace
}  // namespace tavrel
