/*
 * Tests LocateRomHeader, which probes a file on disk and returns the layout code of the first
 * layout that matches (0 for none). It also tests the helpers it rests on: layout names, the
 * "SEGA" mark window, and the SMD and MD de-interleavers. Each test writes files into a TempDir
 * with the rom_fixture encoders, then checks the returned code and, where a header is found, its
 * 256 bytes. The cases pin the thresholds down: minimum file sizes, how far into each layout's
 * window the mark may sit, probe order, odd-length MD files, and files that are no ROM at all
 * (missing, folders, FIFOs). Those last must give 0 without blocking.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::EncodeLayout;
using testing::HeaderFields;
using testing::MakeRom;
using testing::TempDir;

int Locate(const std::string& path, RomHeader* header) {
    // Zeroed so that bytes the locator leaves unwritten are the same in every run.
    std::memset(header, 0, sizeof *header);
    return LocateRomHeader(path.c_str(), header);
}

TEST(RomLayoutText, NamesEveryCode) {
    const char* expected[] = {"", "BIN,No Header", "SMD,Added Header", "MD,No Header",
                              "BIN,Added Header", "MD,Added Header", "SMD,No Header", ""};
    // Only codes 1 to 6 have names; 0, 7 and negative codes all give "".
    for (int code = 0; code <= 7; ++code) EXPECT_STREQ(RomLayoutText(code), expected[code]) << code;
    EXPECT_STREQ(RomLayoutText(-1), "");
}

// The mark may be preceded only by spaces and must end inside the window. A 10-byte window allows
// up to six leading spaces; a 5-byte window allows one.
TEST(HasSegaMark, WindowRules) {
    struct Case {
        const char* bytes;
        std::size_t size;
        std::size_t window;
        bool expected;
    } cases[] = {
        {"SEGA MEGA ", 10, 10, true},
        {"      SEGA", 10, 10, true},   // last place in a 10-byte window
        {"       SEGA", 11, 10, false},  // one past it
        {"  SEGA", 6, 5, false},         // two spaces fail the SMD window
        {" SEGA", 5, 5, true},
        {"    SEGA", 8, 8, true},
        {"\0SEGA MEGA", 10, 10, false},  // a zero byte hides the mark
        {"SE\0GA", 5, 5, false},
        {"sega mega ", 10, 10, false},
        {"SeGa mega ", 10, 10, false},
        {"SEG", 3, 3, false},
    };
    // c.size is used only for the message, because the strings hold zero bytes that would cut a
    // strlen short.
    for (const Case& c : cases) {
        EXPECT_EQ(HasSegaMark(reinterpret_cast<const unsigned char*>(c.bytes), c.window), c.expected)
            << std::string(c.bytes, c.size) << " window " << c.window;
    }
}

TEST(Interleaving, SmdBlockAndMdPiecesRebuildRomOrder) {
    unsigned char block[0x4000];
    // A varying pattern, so a byte taken from the wrong half or position shows up.
    for (int i = 0; i < 0x4000; ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
    unsigned char rom[0x4000];
    DeinterleaveSmdBlock(block, rom);
    // Even ROM bytes come from the block's second half and odd ones from its first; the last pair
    // comes from the end of each half.
    EXPECT_EQ(rom[1], block[0]);
    EXPECT_EQ(rom[0], block[0x2000]);
    EXPECT_EQ(rom[0x3FFF], block[0x1FFF]);
    EXPECT_EQ(rom[0x3FFE], block[0x3FFF]);

    unsigned char merged[0x4000];
    // Merging the two halves of the same block must give exactly what the SMD de-interleave gave.
    MergeMdPieces(block, block + 0x2000, merged);
    EXPECT_EQ(0, std::memcmp(rom, merged, sizeof rom));
}

// One cartridge in each layout decodes to the same header.
TEST(LocateRomHeader, RecognisesEveryLayout) {
    TempDir dir;
    const Bytes rom = MakeRom(0x20000);
    const int layouts[] = {1, 2, 3, 4, 5, 6};
    for (int layout : layouts) {
        // Filler 0x5A in the lead block, so that recognising a layout cannot rest on zeros there.
        const std::string path = dir.Write("rom" + std::to_string(layout), EncodeLayout(rom, layout, 0x5A));
        RomHeader header;
        EXPECT_EQ(Locate(path, &header), layout);
        // The header must equal ROM bytes 0x100 to 0x1FF, where MakeRom wrote HeaderBytes.
        EXPECT_EQ(0, std::memcmp(&header, rom.data() + 0x100, 256)) << layout;
    }
}

struct ProbeCase {
    const char* name;
    std::size_t fileSize;
    std::size_t markOffset;  // file offset of the text written there
    const char* text;
    int expected;
};

// Plain files with a text placed at a file offset.
TEST(LocateRomHeader, PlainProbeThresholds) {
    // A plain file needs 0x100 + 256 = 512 bytes. A header behind a 512-byte lead block needs
    // 0x300 + 256 = 1024, so 1000 and 1023 bytes fail.
    const ProbeCase cases[] = {
        {"511 bytes", 511, 0x100, "SEGA", 0},
        {"512 bytes", 512, 0x100, "SEGA", 1},
        {"mark after one space", 512, 0x100, " SEGA", 1},
        {"lower case", 512, 0x100, "sega", 0},
        {"mark at header offset 6", 512, 0x100, "      SEGA", 1},
        {"mark at header offset 7", 512, 0x100, "       SEGA", 0},
        {"1000 bytes, header at 0x300", 1000, 0x300, "SEGA", 0},
        {"1023 bytes, header at 0x300", 1023, 0x300, "SEGA", 0},
        {"1024 bytes, header at 0x300", 1024, 0x300, "SEGA", 4},
    };
    TempDir dir;
    for (const ProbeCase& c : cases) {
        // All other bytes are zero, so no other layout can match.
        Bytes bytes(c.fileSize, 0);
        std::memcpy(bytes.data() + c.markOffset, c.text, std::strlen(c.text));
        const std::string path = dir.Write("probe", bytes);
        RomHeader header;
        EXPECT_EQ(Locate(path, &header), c.expected) << c.name;
    }
}

// The byte at 0x100 is zero, not a space, so the mark one place later is not counted.
TEST(LocateRomHeader, ZeroByteBeforeMarkIsNoMark) {
    TempDir dir;
    Bytes bytes(512, 0);
    std::memcpy(bytes.data() + 0x101, "SEGA", 4);
    RomHeader header;
    EXPECT_EQ(Locate(dir.Write("f", bytes), &header), 0);
}

// Both a plain mark and an added-header mark are present; the plain probe (code 1) comes first and
// wins.
TEST(LocateRomHeader, FirstProbeWinsAndHeaderIsTakenWhole) {
    TempDir dir;
    Bytes bytes(2048, 0);
    std::memcpy(bytes.data() + 0x100, "  SEGA PLAIN", 12);
    std::memcpy(bytes.data() + 0x300, "SEGA ADDED", 10);
    // 0x1FF is the header's last byte, so the whole 256 bytes are copied, not just the text that
    // was found.
    bytes[0x1FF] = 0x77;
    RomHeader header;
    ASSERT_EQ(Locate(dir.Write("f", bytes), &header), 1);
    EXPECT_EQ(0, std::memcmp(header.systemType, "  SEGA PLAIN", 12));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&header)[255], 0x77);
}

TEST(LocateRomHeader, InterleavedImagesNeedOneHeaderAndOneBlock) {
    TempDir dir;
    const Bytes rom = MakeRom(0x4000);
    // Cut to 16895 bytes: one short of a 512-byte header and a block.
    Bytes smd = EncodeLayout(rom, 2);
    RomHeader header;
    // 512 + 0x4000 = 16896 bytes is just enough.
    EXPECT_EQ(Locate(dir.Write("smd", smd), &header), 2);
    // At 16895 bytes the file no longer holds a whole block after the lead block.
    smd.pop_back();
    EXPECT_EQ(Locate(dir.Write("smd", smd), &header), 0);
}

TEST(LocateRomHeader, WindowWidthsDifferByLayout) {
    TempDir dir;
    HeaderFields fields;
    fields.systemType = "  SEGA GENESIS";  // mark at header offset 2
    const Bytes rom = MakeRom(0x8000, fields);
    RomHeader header;
    // Too far in for the 5-byte SMD window: tried as MD next, and its halves
    // do not line up, so nothing is found.
    EXPECT_EQ(Locate(dir.Write("smd6", EncodeLayout(rom, 6)), &header), 0);
    EXPECT_EQ(Locate(dir.Write("smd2", EncodeLayout(rom, 2)), &header), 0);
    // The MD layouts accept the mark at offset 2, within their 8-byte window.
    EXPECT_EQ(Locate(dir.Write("md3", EncodeLayout(rom, 3)), &header), 3);
    EXPECT_EQ(Locate(dir.Write("md5", EncodeLayout(rom, 5)), &header), 5);
    // The plain probe's 10-byte window finds the mark both here and at offset 5.
    EXPECT_EQ(Locate(dir.Write("bin", EncodeLayout(rom, 1)), &header), 1);

    fields.systemType = "     SEGA";  // offset 5: past the 8-byte MD window
    const Bytes far = MakeRom(0x8000, fields);
    // At offset 5 "SEGA" ends at byte 9, beyond the 8-byte MD window.
    EXPECT_EQ(Locate(dir.Write("md3far", EncodeLayout(far, 3)), &header), 0);
    EXPECT_EQ(Locate(dir.Write("binfar", EncodeLayout(far, 1)), &header), 1);
}

TEST(LocateRomHeader, OddLengthMdTakesRoundedDownMidpoint) {
    TempDir dir;
    const Bytes rom = MakeRom(0x8000);
    for (int layout : {3, 5}) {
        // One byte more makes the data length odd; only a second half taken
        // from the rounded-down midpoint lines up with the first.
        Bytes file = EncodeLayout(rom, layout);
        // For layout 5 the data are the file minus its 512-byte lead block; either way one extra
        // byte makes the length odd.
        file.push_back(0xEE);
        RomHeader header;
        EXPECT_EQ(Locate(dir.Write("md", file), &header), layout);
    }
}

TEST(LocateRomHeader, FilesThatCannotBeOpenedGiveZero) {
    TempDir dir;
    RomHeader header;
    std::memset(&header, 0xAB, sizeof header);
    // A missing file must leave the buffer as it was (the 0xAB check) and report a length of 0.
    EXPECT_EQ(LocateRomHeader((dir.path() / "missing").c_str(), &header), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&header)[0], 0xAB) << "the buffer stays untouched";
    EXPECT_EQ(GetFileLength((dir.path() / "missing").c_str()), 0u);
    // A folder is refused in the same way as a missing file.
    EXPECT_EQ(LocateRomHeader(dir.path().c_str(), &header), 0) << "a folder";
    EXPECT_EQ(GetFileLength(dir.path().c_str()), 0u);
}

TEST(LocateRomHeader, ReadOnlyImageIsRecognised) {
    TempDir dir;
    const std::string path = dir.Write("ro.bin", EncodeLayout(MakeRom(0x4000), 1));
    // Only read permission remains; the locator must still succeed and report the full 0x4000
    // bytes.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    RomHeader header;
    EXPECT_EQ(Locate(path, &header), 1);
    EXPECT_EQ(GetFileLength(path.c_str()), 0x4000u);
}

TEST(LocateRomHeader, SymbolicLinkToImageIsFollowed) {
    TempDir dir;
    const std::string path = dir.Write("real.bin", EncodeLayout(MakeRom(0x4000), 4));
    const std::string link = (dir.path() / "link.bin").string();
    // The link must be followed to its target, not refused.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    RomHeader header;
    EXPECT_EQ(Locate(link, &header), 4);
}

TEST(LocateRomHeader, FifoIsNeverWaitedOn) {
    TempDir dir;
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Runs on another thread so that a blocking open cannot hang the test itself.
    auto result = std::async(std::launch::async, [&] {
        RomHeader header;
        return std::make_pair(Locate(fifo, &header), GetFileLength(fifo.c_str()));
    });
    // A blocking open would never return; give it ample time, then fail
    // (and unblock it by opening the writing end).
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // With no reader present, O_NONBLOCK makes the write-side open fail rather than wait,
        // hence the fd >= 0 check. If the locator is blocked in its open, this releases it, so
        // result.wait() returns.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the FIFO open blocked";
        result.wait();
        if (fd >= 0) ::close(fd);
        return;
    }
    const auto [layout, length] = result.get();
    EXPECT_EQ(layout, 0);
    EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace tavrel
