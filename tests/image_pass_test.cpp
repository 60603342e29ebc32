// The one-pass sums against the long ways: the vector byte sums against
// plain loops, and every sum of a file against the functions that read it
// once for each.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <unistd.h>

#include "analysis/checksum.h"
#include "analysis/digests.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "collections/plain_image.h"
#include "tests/reference_checksum.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::TempDir;

TEST(ImagePass, ByteSumsEqualPlainLoops) {
    std::vector<unsigned char> data(100000 + 64);
    std::mt19937 random(5);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    std::uniform_int_distribution<std::size_t> lengths(0, 100000);
    for (std::size_t align = 0; align < 64; ++align) {
        for (int run = 0; run < 4; ++run) {
            const std::size_t length = run == 0 ? align : lengths(random);
            const unsigned char* p = data.data() + align;
            std::uint64_t all = 0, even = 0, odd = 0;
            for (std::size_t i = 0; i < length; ++i) {
                all += p[i];
                (i % 2 == 0 ? even : odd) += p[i];
            }
            ASSERT_EQ(SumBytes(p, length), all) << align << " " << length;
            std::uint64_t gotEven = 1, gotOdd = 2;  // added to, not overwritten
            SumEvenOdd(p, length, &gotEven, &gotOdd);
            ASSERT_EQ(gotEven, even + 1) << align << " " << length;
            ASSERT_EQ(gotOdd, odd + 2) << align << " " << length;
        }
    }
}

ReadOnlyFile InMemory(const Bytes& bytes) {
    auto copy = std::make_unique<unsigned char[]>(bytes.size() + 1);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return ReadOnlyFile(std::move(copy), bytes.size());
}

// Every layout, on disk and in memory, with lengths around the edges of
// 0x4000-byte reads, odd midpoints, the 128 KiB chunk and the copier header:
// the checksum, both CRCs and the plain image's CRC-32 are those of the
// functions that read the file once for each.
TEST(ImagePass, EqualsTheLongWays) {
    TempDir dir;
    std::mt19937 random(13);
    const std::size_t sizes[] = {0,       1,       0x1FF,   0x200,   0x203,       0x401,        0x4200,
                                 0x4201,  0x8203,  0x20000, 0x20001, 0x20200,     0x20201,      0x20000 + 0x4200,
                                 0x40000 - 1, 0x100000 + 0x401, 0x3A6F90};
    for (std::size_t size : sizes) {
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        const std::string path = dir.Write("f", bytes);
        const ReadOnlyFile disk(path.c_str());
        const ReadOnlyFile memory = InMemory(bytes);
        for (int layout = 1; layout <= 6; ++layout) {
            for (const ReadOnlyFile* file : {&disk, &memory}) {
                const char* where = file == &disk ? "disk" : "memory";
                ImageSums sums;
                ASSERT_TRUE(SumImage(*file, layout, true, &sums)) << size << " " << layout << " " << where;
                EXPECT_EQ(sums.checksum, testing::ReferenceChecksum(bytes, layout)) << size << " " << layout << " " << where;
                char crc16[128], crc32[128], got16[8], got32[12];
                ASSERT_TRUE(ComputeFileDigests(*file, "f", crc16, crc32));
                std::snprintf(got16, sizeof got16, "%04X", unsigned{sums.crc16});
                std::snprintf(got32, sizeof got32, "%08X", static_cast<unsigned>(sums.crc32));
                EXPECT_STREQ(got16, crc16) << size << " " << layout << " " << where;
                EXPECT_STREQ(got32, crc32) << size << " " << layout << " " << where;
                const bool md = layout == kLayoutMdNoHeader || layout == kLayoutMdAddedHeader;
                EXPECT_EQ(sums.plainKnown, !md);
                if (!md) {
                    const PlainDigests plain = PlainImageDigests(*file, layout);
                    EXPECT_EQ(sums.plainSize, plain.size) << size << " " << layout << " " << where;
                    EXPECT_EQ(sums.plainCrc32, plain.crc32) << size << " " << layout << " " << where;
                }
            }
        }
    }
}

// A file that no longer gives the bytes of its length is not summed in one
// pass: the long ways say what became of each part.
TEST(ImagePass, AFileCutShortIsLeftToTheLongWays) {
    TempDir dir;
    const std::string path = dir.Write("cut", Bytes(0x40000, 7));
    const ReadOnlyFile file(path.c_str());
    ASSERT_EQ(::truncate(path.c_str(), 0x30000), 0);
    ImageSums sums;
    EXPECT_FALSE(SumImage(file, kLayoutBinNoHeader, false, &sums));
    const ReadOnlyFile missing("/nonexistent/file");
    EXPECT_FALSE(SumImage(missing, kLayoutBinNoHeader, false, &sums));
    EXPECT_FALSE(SumImage(file, 0, false, &sums));
}

}  // namespace
}  // namespace tavrel
