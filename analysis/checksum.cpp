#include "analysis/checksum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"

namespace tavrel {
namespace {

// Files are read in large blocks; every size here is a whole number of SMD
// blocks (and so even), which keeps word boundaries where 0x4000-byte reads
// would put them.
constexpr std::size_t kReadBlock = 64 * kSmdBlockSize;  // 1 MiB

// A reading block for `bytes` of data: whole SMD blocks, at most kReadBlock,
// so a small file does not get a large buffer.
std::size_t BlockFor(std::uint64_t bytes) {
    const std::uint64_t rounded = (bytes + kSmdBlockSize - 1) / kSmdBlockSize * kSmdBlockSize;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(rounded, kSmdBlockSize, kReadBlock));
}

// Sums of the high bytes and the low bytes of words; the 16-bit word sum is
// (high << 8) + low, modulo 65536.
struct WordSum {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint16_t Value() const { return static_cast<std::uint16_t>((high << 8) + low); }
};

// Byte sums in runs short enough for a 32-bit total, which the compiler can
// vectorise.
constexpr std::size_t kSumRun = 1 << 16;

void AddBytes(const unsigned char* bytes, std::size_t count, std::uint64_t* total) {
    while (count > 0) {
        const std::size_t run = std::min(count, kSumRun);
        std::uint32_t s = 0;
        for (std::size_t i = 0; i < run; ++i) s += bytes[i];
        *total += s;
        bytes += run;
        count -= run;
    }
}

// Words whose high bytes are at even positions and low bytes at odd ones.
void AddPlainWords(const unsigned char* bytes, std::size_t count, WordSum* sum) {
    const std::size_t pairs = count / 2;
    for (std::size_t done = 0; done < pairs; done += kSumRun) {
        const std::size_t run = std::min(pairs - done, kSumRun);
        const unsigned char* p = bytes + 2 * done;
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        for (std::size_t i = 0; i < run; ++i) {
            high += p[2 * i];
            low += p[2 * i + 1];
        }
        sum->high += high;
        sum->low += low;
    }
    if (count % 2 != 0) sum->high += bytes[count - 1];  // a lone last byte: its low byte is zero
}

// Plain layouts: every byte from `start` to the end of the file, except a last
// byte that would be alone in its 0x4000-byte read.
void SumPlain(const ReadOnlyFile& file, std::uint64_t start, WordSum* sum) {
    const std::uint64_t length = file.Length();
    const std::size_t block = BlockFor(length > start ? length - start : 0);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    std::uint64_t offset = start;
    for (;;) {
        const std::int64_t n = file.ReadAt(offset, buffer.get(), block);
        if (n <= 0) return;
        std::size_t count = static_cast<std::size_t>(n);
        if (count % kSmdBlockSize == 1) --count;  // lone byte in the last 0x4000 read
        AddPlainWords(buffer.get(), count, sum);
        if (static_cast<std::size_t>(n) < block) return;
        offset += block;
    }
}

// SMD layouts: N whole blocks from `start`; in each block the first half holds
// the low bytes of the words and the second half the high bytes. The first
// 0x100 words of block 0 are skipped.
void SumSmd(const ReadOnlyFile& file, std::uint64_t start, std::uint64_t blocks, WordSum* sum) {
    const std::size_t block = BlockFor(blocks * kSmdBlockSize);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    const std::uint64_t perRead = block / kSmdBlockSize;
    for (std::uint64_t first = 0; first < blocks; first += perRead) {
        const std::uint64_t count = std::min(perRead, blocks - first);
        const std::size_t want = static_cast<std::size_t>(count * kSmdBlockSize);
        std::memset(buffer.get(), 0, want);  // a short read leaves zeros
        if (file.ReadAt(start + first * kSmdBlockSize, buffer.get(), want) < 0) {
            std::memset(buffer.get(), 0, want);
        }
        for (std::uint64_t b = 0; b < count; ++b) {
            const unsigned char* block = buffer.get() + b * kSmdBlockSize;
            const std::size_t skip = (first + b == 0) ? 0x100 : 0;
            AddBytes(block + skip, kSmdHalfBlock - skip, &sum->low);
            AddBytes(block + kSmdHalfBlock + skip, kSmdHalfBlock - skip, &sum->high);
        }
    }
}

// MD layouts: N pieces of 0x2000 from each half; the first half holds the low
// bytes, the second half (from `start` + `midpoint`) the high bytes.
void SumMd(const ReadOnlyFile& file, std::uint64_t start, std::uint64_t midpoint,
           std::uint64_t pieces, WordSum* sum) {
    const std::uint64_t total = pieces * kSmdHalfBlock;
    const std::size_t block = BlockFor(total);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    for (int half = 0; half < 2; ++half) {
        const std::uint64_t base = start + (half == 0 ? 0 : midpoint);
        std::uint64_t* target = half == 0 ? &sum->low : &sum->high;
        for (std::uint64_t done = 0; done < total; done += block) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block, total - done));
            std::memset(buffer.get(), 0, want);
            if (file.ReadAt(base + done, buffer.get(), want) < 0) std::memset(buffer.get(), 0, want);
            const std::size_t skip = done == 0 ? 0x100 : 0;
            AddBytes(buffer.get() + skip, want - skip, target);
        }
    }
}

}  // namespace

bool ComputeRomChecksum(const char* path, int layout, std::uint16_t* sum) {
    ReadOnlyFile file(path);
    return ComputeRomChecksum(file, layout, sum);
}

bool ComputeRomChecksum(const ReadOnlyFile& file, int layout, std::uint16_t* sum) {
    if (!file.IsOpen()) return false;
    const std::uint64_t length = file.Length();
    WordSum words;
    switch (layout) {
        case kLayoutBinNoHeader:
            SumPlain(file, 0x200, &words);
            break;
        case kLayoutBinAddedHeader:
            SumPlain(file, 0x400, &words);
            break;
        case kLayoutSmdAddedHeader:
            if (length >= kAddedHeaderSize) {
                SumSmd(file, kAddedHeaderSize, (length - kAddedHeaderSize) / kSmdBlockSize, &words);
            }
            break;
        case kLayoutSmdNoHeader:
            SumSmd(file, 0, length / kSmdBlockSize, &words);
            break;
        case kLayoutMdNoHeader: {
            const std::uint64_t midpoint = length / 2;
            SumMd(file, 0, midpoint, midpoint / kSmdHalfBlock, &words);
            break;
        }
        case kLayoutMdAddedHeader:
            if (length >= kAddedHeaderSize) {
                const std::uint64_t midpoint = (length - kAddedHeaderSize) / 2;
                SumMd(file, kAddedHeaderSize, midpoint, midpoint / kSmdHalfBlock, &words);
            }
            break;
        default:
            break;
    }
    *sum = words.Value();
    return true;
}

void FormatChecksumVerdict(std::uint16_t stored, std::uint16_t computed, char* out, std::size_t size) {
    if (computed == stored) {
        std::snprintf(out, size, "Ok(%u)", unsigned{stored});
        return;
    }
    const unsigned distance = computed > stored ? computed - stored : stored - computed;
    bool plus = computed > stored;
    unsigned amount = distance;
    if (distance >= 0x7FFF) {
        amount = 65536u - distance;
        plus = !plus;
    }
    std::snprintf(out, size, plus ? "Bad(%u,CALC = %u(+%u))" : "Bad(%u,CALC = %u(-%u))", unsigned{stored},
                  unsigned{computed}, amount);
}

}  // namespace tavrel
