/*
 * Checks ComputeRomChecksum against the reference sum in testing::ReferenceChecksum, and checks
 * FormatChecksumVerdict against a table of expected strings. The size sweep compares every layout
 * from 1 to 6 with the reference. The remaining tests trace worked sums by hand: bytes left over
 * at the end, layout 4's later start, 16-bit wrap, interleaved encodings of one ROM, and layouts
 * or files that give no sum. Each check goes through the Checksum helper, which requires the call
 * to succeed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "analysis/checksum.h"
#include "analysis/rom_layout.h"
#include "tests/reference_checksum.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::TempDir;

void Append(Bytes& bytes, std::initializer_list<std::uint8_t> more) {
    for (std::uint8_t b : more) bytes.push_back(b);
}

// The sum starts as 0xBEEF, so a call that reports success but never writes the sum shows up as a
// mismatch.
std::uint16_t Checksum(const std::string& path, int layout) {
    std::uint16_t sum = 0xBEEF;
    EXPECT_TRUE(ComputeRomChecksum(path.c_str(), layout, &sum));
    return sum;
}

// Every layout, with lengths at and around the edges of 0x4000-byte reads,
// whole blocks, odd midpoints and the 1 MiB reading block.
TEST(ComputeRomChecksum, EqualsTheDefinitionForEveryLayoutAndLength) {
    TempDir dir;
    std::mt19937 random(11);
    // Every size keeps the 0x200-byte front part. The extra lengths fall on and beside 0x4000 and
    // 1 MiB boundaries, with an odd byte or two to leave a half word.
    const std::size_t sizes[] = {0x200,          0x201,          0x202,        0x203,        0x400,
                                 0x401,          0x4200,         0x4201,       0x4202,       0x4200 + 0x3FFF,
                                 0x8200,         0x8201,         0x8203,       0x10000 + 1,  0x100000 + 0x201,
                                 0x100000 + 0x200, 0x100000 + 0x401, 0x180000 + 0x4201, 0x20001};
    for (std::size_t size : sizes) {
        Bytes file(size);
        for (auto& b : file) b = static_cast<unsigned char>(random());
        const std::string path = dir.Write("f", file);
        // Each random file is summed under all six layouts, and each result must equal the
        // reference for that layout.
        for (int layout = 1; layout <= 6; ++layout) {
            EXPECT_EQ(Checksum(path, layout), testing::ReferenceChecksum(file, layout)) << "size " << size << " layout " << layout;
        }
    }
}

TEST(ComputeRomChecksum, PlainEdgeCases) {
    TempDir dir;
    Bytes file(0x200, 0xFF);
    // A file of 0x200 0xFF bytes has no data past its front part, so the sum is 0 whatever those
    // bytes hold.
    EXPECT_EQ(Checksum(dir.Write("a", file), 1), 0);
    file.push_back(0x12);  // one data byte, alone in its read
    EXPECT_EQ(Checksum(dir.Write("b", file), 1), 0);
    file = Bytes(0x200, 0xFF);
    Append(file, {0x01, 0x02, 0x03});
    // Words are read high byte first: 01 02 gives 0x0102, and the odd 03 counts as 0x0300. The
    // total is 0x0402.
    EXPECT_EQ(Checksum(dir.Write("c", file), 1), 0x0102 + 0x0300);
    // Layout 4 starts at 0x400: everything in front is ignored.
    file = Bytes(0x400, 0xFF);
    Append(file, {0x00, 0x05});
    // The 0x400 leading bytes are skipped, and 00 05 then gives 5.
    EXPECT_EQ(Checksum(dir.Write("d", file), 4), 5);
    // A lone last byte in a later read counts unless it is alone in its read.
    file = Bytes(0x200 + 0x4000 + 3, 0);
    file[0x200 + 0x4000 + 2] = 0x07;
    // After one full 0x4000 read, the second read holds 3 bytes: a word 0x0000 and a lone 0x07,
    // which counts as 0x0700.
    EXPECT_EQ(Checksum(dir.Write("e", file), 1), 0x0700);
    file = Bytes(0x200 + 0x4000 + 1, 0);
    file.back() = 0x07;
    // Here the second read holds only the 0x07, and a byte alone in its read adds nothing.
    EXPECT_EQ(Checksum(dir.Write("f", file), 1), 0);
}

TEST(ComputeRomChecksum, WordsWrapAt16Bits) {
    TempDir dir;
    Bytes file(0x200, 0);
    // 0xFFFF + 0x0006 = 65541, which wraps to 5.
    Append(file, {0xFF, 0xFF, 0x00, 0x06});
    EXPECT_EQ(Checksum(dir.Write("w", file), 1), 5);
}

TEST(ComputeRomChecksum, InterleavedLayoutsSumTheRebuiltRom) {
    TempDir dir;
    const Bytes rom = testing::MakeRom(0x10000);
    // The expected value is the plain word sum of the unencoded ROM. Every layout's encoding,
    // filled with 0xFF where it pads, must give back that same sum.
    const std::uint16_t expected = testing::RomWordSum(rom, rom.size());
    for (int layout = 1; layout <= 6; ++layout) {
        EXPECT_EQ(Checksum(dir.Write("r", testing::EncodeLayout(rom, layout, 0xFF)), layout), expected) << layout;
    }
    // The SMD tail behind the last whole block is ignored.
    Bytes smd = testing::EncodeLayout(rom, 2);
    // These 0x3FFF bytes of 0xAB come after the encoded ROM and must add nothing to its sum.
    smd.insert(smd.end(), 0x3FFF, 0xAB);
    EXPECT_EQ(Checksum(dir.Write("tail", smd), 2), expected);
}

TEST(ComputeRomChecksum, OtherLayoutsAndMissingFiles) {
    TempDir dir;
    const std::string path = dir.Write("f", Bytes(0x1000, 0x11));
    // Layouts 0 and 7 lie outside 1 to 6. The call still succeeds, but the sum is 0.
    EXPECT_EQ(Checksum(path, 0), 0);
    EXPECT_EQ(Checksum(path, 7), 0);
    std::uint16_t sum = 0xBEEF;
    // A missing file makes the call fail and leaves the sentinel value unchanged.
    EXPECT_FALSE(ComputeRomChecksum((dir.path() / "missing").c_str(), 1, &sum));
    EXPECT_EQ(sum, 0xBEEF);
}

// Equal values print Ok(stored). Otherwise the difference computed minus stored is shown as is
// when its size is at most 32766, and shifted by 65536 when larger. So 1 then 65535 gives 65534,
// shown as -2, and 0 then 32767 shows -32769.
TEST(FormatChecksumVerdict, Table) {
    struct Case {
        std::uint16_t stored, computed;
        const char* text;
    } cases[] = {
        {4660, 4660, "Ok(4660)"},
        {4660, 4666, "Bad(4660,CALC = 4666(+6))"},
        {4666, 4660, "Bad(4666,CALC = 4660(-6))"},
        {1, 65535, "Bad(1,CALC = 65535(-2))"},
        {65535, 1, "Bad(65535,CALC = 1(+2))"},
        {0, 32766, "Bad(0,CALC = 32766(+32766))"},
        {0, 32767, "Bad(0,CALC = 32767(-32769))"},
        {32767, 0, "Bad(32767,CALC = 0(+32769))"},
        {0, 0, "Ok(0)"},
    };
    for (const Case& c : cases) {
        // The longest expected text, Bad(0,CALC = 32767(-32769)), is 27 characters, so 32 bytes
        // hold it with its terminator.
        char text[32] = {};
        FormatChecksumVerdict(c.stored, c.computed, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
}  // namespace tavrel
