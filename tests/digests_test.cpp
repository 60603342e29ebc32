/*
 * Checks the CRC-16 and CRC-32 updates against byte-at-a-time reference loops built on the same
 * tables. It then checks the hex texts that ComputeFileDigests writes for whole files, and the
 * prefix CRC-32s that Crc32WithPrefixes records as a stream is fed to it. The updates take and
 * return the raw register, so callers chain pieces by passing one result as the next start value.
 * Only the CRC-32 is complemented to give the final digest; the CRC-16 is used as it stands.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

// The definitions, one table lookup per byte.
std::uint16_t Crc16Bytewise(const unsigned char* p, std::size_t n, std::uint16_t crc) {
    while (n-- > 0) crc = static_cast<std::uint16_t>(Crc16Table[(crc ^ *p++) & 0xFF] ^ ((crc >> 8) & 0xFF));
    // crc now holds the raw register after the last byte: each step used the low byte XORed with
    // the input byte to pick a table entry, XORed in the high byte shifted down, and the cast kept
    // 16 bits.
    return crc;
}
// Same reflected scheme at 32 bits, with no final complement, so callers apply ~ themselves to get
// a digest.
std::uint32_t Crc32Bytewise(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    while (n-- > 0) crc = (crc >> 8) ^ Crc32Table[(crc ^ *p++) & 0xFF];
    return crc;
}

TEST(Crc, CheckValues) {
    const auto* digits = reinterpret_cast<const unsigned char*>("123456789");
    // The CRC-16 register is compared uncomplemented but the CRC-32 one complemented, matching how
    // the file digest texts are formed below.
    EXPECT_EQ(Crc16Update(digits, 9, 0xFFFF), 0x6F91);
    EXPECT_EQ(~Crc32Update(digits, 9, 0xFFFFFFFFu), 0xCBF43926u);
    // A zero length returns the start value untouched, and the test requires the negative lengths
    // -5 and -1 to behave the same, reading no bytes.
    EXPECT_EQ(Crc16Update(digits, 0, 0x1234), 0x1234);
    EXPECT_EQ(Crc16Update(digits, -5, 0x1234), 0x1234);
    EXPECT_EQ(Crc32Update(digits, 0, 0x12345678u), 0x12345678u);
    EXPECT_EQ(Crc32Update(digits, -1, 0x12345678u), 0x12345678u);
}

// Long runs take the folding path: random lengths up to 100,000 at every
// start alignment, from random starting values, equal the definition.
TEST(Crc, LongRunsEqualTheDefinition) {
    // The 64 spare bytes let every alignment from 0 to 63 read a full 100,000-byte run without
    // leaving the buffer.
    std::vector<unsigned char> data(100000 + 64);
    std::mt19937 random(11);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    std::uniform_int_distribution<std::size_t> lengths(0, 100000);
    for (std::size_t align = 0; align < 64; ++align) {
        for (int run = 0; run < 4; ++run) {
            // The first run at each alignment has the fixed length 256 plus the alignment, so a
            // short folded run is covered even if every random draw is long.
            const std::size_t length = run == 0 ? 256 + align : lengths(random);
            const unsigned char* p = data.data() + align;
            const auto start16 = static_cast<std::uint16_t>(random());
            // Only CRC-16 is compared on these long runs.
            ASSERT_EQ(Crc16Update(p, static_cast<std::int64_t>(length), start16), Crc16Bytewise(p, length, start16))
                << "align " << align << " length " << length;
        }
    }
}

// The fast updates equal the definitions for every length and start
// alignment, from any starting value, and when split anywhere.
TEST(Crc, FastUpdatesEqualTheDefinition) {
    std::vector<unsigned char> data(4096 + 16);
    std::mt19937 random(7);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    for (std::size_t align = 0; align < 16; ++align) {
        // Lengths 0 to 300 at 16 alignments, each pair with fresh random start values, so a
        // failure message names the exact alignment and length.
        for (std::size_t length = 0; length <= 300; ++length) {
            const unsigned char* p = data.data() + align;
            const std::uint16_t start16 = static_cast<std::uint16_t>(random());
            const std::uint32_t start32 = random();
            ASSERT_EQ(Crc16Update(p, static_cast<std::int64_t>(length), start16), Crc16Bytewise(p, length, start16))
                << "align " << align << " length " << length;
            ASSERT_EQ(Crc32Update(p, static_cast<std::int64_t>(length), start32), Crc32Bytewise(p, length, start32))
                << "align " << align << " length " << length;
        }
    }
    const std::size_t n = 4096;
    // Splits at 0 and 4096 leave one part empty, and 7, 8, 9 straddle 8; chaining the first part's
    // result into the second must equal one pass over all 4096 bytes.
    for (std::size_t split : {0u, 1u, 7u, 8u, 9u, 1000u, 4095u, 4096u}) {
        std::uint16_t a = Crc16Update(data.data(), static_cast<std::int64_t>(split), 0xFFFF);
        a = Crc16Update(data.data() + split, static_cast<std::int64_t>(n - split), a);
        EXPECT_EQ(a, Crc16Bytewise(data.data(), n, 0xFFFF));
        std::uint32_t b = Crc32Update(data.data(), static_cast<std::int64_t>(split), 0xFFFFFFFFu);
        b = Crc32Update(data.data() + split, static_cast<std::int64_t>(n - split), b);
        EXPECT_EQ(b, Crc32Bytewise(data.data(), n, 0xFFFFFFFFu));
    }
}

// Result of one ComputeFileDigests call: whether it succeeded and the two texts it wrote.
struct FileDigests {
    bool ok;
    std::string crc16;
    std::string crc32;
};

FileDigests Digest(const std::string& path) {
    // Zero-filled, so a call that writes nothing yields empty strings rather than leftover bytes.
    char crc16[128] = {};
    char crc32[128] = {};
    const bool ok = ComputeFileDigests(path.c_str(), crc16, crc32);
    return {ok, crc16, crc32};
}

TEST(ComputeFileDigests, TextsOfWholeFiles) {
    testing::TempDir dir;
    const FileDigests digits = Digest(dir.Write("digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    EXPECT_TRUE(digits.ok);
    EXPECT_EQ(digits.crc16, "6F91");
    EXPECT_EQ(digits.crc32, "CBF43926");

    // An empty file gives the CRC-16 start value FFFF unchanged, and ~0xFFFFFFFF, which is
    // 00000000, for CRC-32.
    const FileDigests empty = Digest(dir.Write("empty", {}));
    EXPECT_EQ(empty.crc16, "FFFF");
    EXPECT_EQ(empty.crc32, "00000000");

    // Lengths around the reading block match the definition.
    std::mt19937 random(3);
    // A short file, exactly 256 KiB, one byte more, and 600 KiB plus 3, so the data ends both on
    // and off a 256 KiB multiple.
    for (std::size_t size : {std::size_t{128}, std::size_t{256 * 1024}, std::size_t{256 * 1024 + 1},
                             std::size_t{600 * 1024 + 3}}) {
        testing::Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        char expected16[8], expected32[16];
        // CRC-16 is formatted as four upper-case hex digits uncomplemented; CRC-32 is complemented
        // and formatted as eight.
        std::snprintf(expected16, sizeof expected16, "%04X", Crc16Bytewise(bytes.data(), size, 0xFFFF));
        std::snprintf(expected32, sizeof expected32, "%08X", ~Crc32Bytewise(bytes.data(), size, 0xFFFFFFFFu));
        const FileDigests d = Digest(dir.Write("block", bytes));
        EXPECT_EQ(d.crc16, expected16) << size;
        EXPECT_EQ(d.crc32, expected32) << size;
    }
}

// A CRC-32 below 0x10000000 keeps its leading zeros: eight digits always.
TEST(ComputeFileDigests, Crc32HasEightDigits) {
    testing::TempDir dir;
    // Tries a two-byte counter followed by two zero bytes until the CRC-32 falls under 0x01000000,
    // whose eight-digit text must then start with "00"; the first such input ends the loop.
    for (std::uint32_t i = 0;; ++i) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 0};
        const std::uint32_t crc = ~Crc32Update(bytes, 4, 0xFFFFFFFFu);
        if (crc >= 0x01000000u) continue;
        const FileDigests d = Digest(dir.Write("small", testing::Bytes(bytes, bytes + 4)));
        EXPECT_EQ(d.crc32.size(), 8u);
        EXPECT_EQ(d.crc32.substr(0, 2), "00") << d.crc32;
        break;
    }
}

TEST(ComputeFileDigests, OpenErrorLeavesTextsEmptyAndSaysSo) {
    testing::TempDir dir;
    std::FILE* capture = std::tmpfile();
    // Diagnostics go to a temporary file only for the failing call and are set back to stdout
    // before the remaining checks.
    SetDiagnosticStream(capture);
    const std::string missing = (dir.path() / "missing").string();
    char crc16[128] = {};
    char crc32[128] = {};
    EXPECT_FALSE(ComputeFileDigests(missing.c_str(), crc16, crc32));
    SetDiagnosticStream(stdout);
    EXPECT_STREQ(crc16, "");
    EXPECT_STREQ(crc32, "");
    // Rewinding is needed before reading back what was written; the first line must be the open
    // error with the full path.
    std::rewind(capture);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, capture), nullptr);
    EXPECT_EQ(std::string(line), "Open Error(" + missing + ")\n");
    std::fclose(capture);
}

// Prefix CRC-32s at the lengths asked for and at every step, each length
// once and in order, whatever pieces the stream comes in; none past the
// stream or past the steps' end.
TEST(Crc32WithPrefixes, LengthsAskedAndSteps) {
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(300000);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    const auto crcOf = [&](std::size_t length) {
        return ~Crc32Update(bytes.data(), static_cast<std::int64_t>(length), 0xFFFFFFFFu);
    };
    // 400000 lies past the 300000-byte stream, so it must never appear in the prefixes.
    const std::set<std::uint64_t> asked{1, 65536, 100000, 131072, 299999, 300000, 400000};
    // Each case gives the asked set or null, the step, the limit for steps and the lengths
    // expected in order. A step of 0 gives no steps; 65536 up to 200000 gives 65536, 131072 and
    // 196608. With both, 65536 and 131072 appear once. With a limit of 1 << 30, the stream end
    // stops the steps, adding 262144 but not 327680.
    const struct {
        const std::set<std::uint64_t>* asked;
        std::uint64_t every;
        std::uint64_t upTo;
        std::vector<std::uint64_t> lengths;
    } cases[] = {
        {&asked, 0, 0, {1, 65536, 100000, 131072, 299999, 300000}},
        {nullptr, 65536, 200000, {65536, 131072, 196608}},
        {&asked, 65536, 200000, {1, 65536, 100000, 131072, 196608, 299999, 300000}},
        {&asked, 65536, 1 << 30, {1, 65536, 100000, 131072, 196608, 262144, 299999, 300000}},
    };
    for (const auto& c : cases) {
        // Pieces of 1000, 65536, 100001 and the whole stream put prefix lengths inside a piece, on
        // a piece edge and across several pieces.
        for (const std::size_t piece : {std::size_t{1000}, std::size_t{65536}, std::size_t{100001}, bytes.size()}) {
            Crc32WithPrefixes crc(c.asked, c.every, c.upTo);
            for (std::size_t at = 0; at < bytes.size(); at += piece) crc.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
            // Value is the complemented CRC-32 of everything fed in, the same form crcOf returns.
            EXPECT_EQ(crc.Value(), crcOf(bytes.size()));
            std::vector<std::uint64_t> lengths;
            for (const auto& [length, value] : crc.Prefixes()) {
                lengths.push_back(length);
                EXPECT_EQ(value, crcOf(static_cast<std::size_t>(length))) << length;
            }
            EXPECT_EQ(lengths, c.lengths) << "pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace tavrel
