/*
 * Sums a cartridge file in one pass over chunks. SumImage takes each chunk from memory or reads it
 * into a reused buffer. It feeds the chunk to the CRC-16 and CRC-32 of the whole file and to a
 * ChecksumPlan, which picks out the bytes the layout's 16-bit checksum covers. When asked, it also
 * feeds the CRC-32 of the image with the copier header dropped and SMD blocks deinterleaved. Every
 * chunk after the first begins at a whole number of SMD blocks from the data's start, and
 * ChecksumPlan::Add and ForEachBlock rely on that. SumBytes and SumEvenOdd are the byte sums
 * underneath, with an SSE2 path where the compiler offers one.
 */
#include "analysis/image_pass.h"

#include <algorithm>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/digests.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"

namespace tavrel {

namespace {

// A chunk: small enough to stay in the second-level cache while every sum
// takes it, a whole number of SMD blocks so that no block is cut.
constexpr std::size_t kChunk = 8 * kSmdBlockSize;  // 128 KiB

// A half-open byte range of the file; from >= to means empty, as the default {0, 0} is.
struct Range {
    std::uint64_t from = 0;
    std::uint64_t to = 0;  // past the end
};

// The part of `range` inside the chunk at `offset` of `count` bytes.
Range Inside(Range range, std::uint64_t offset, std::size_t count) {
    // The result may be empty (from >= to), which every caller tests; e.g. range [0x200, 0x8200)
    // and a chunk at 0x8000 of 0x20000 bytes give [0x8000, 0x8200).
    return {std::max(range.from, offset), std::min(range.to, offset + count)};
}

// The layouts whose file begins with kAddedHeaderSize bytes of copier header before the ROM data.
bool HasAddedHeader(int layout) {
    return layout == kLayoutSmdAddedHeader || layout == kLayoutBinAddedHeader || layout == kLayoutMdAddedHeader;
}

// Where each byte of the file goes in the checksum, by layout; the same
// bytes as the long-hand sums in checksum.cpp read.
class ChecksumPlan {
public:
    // Fixes the ranges or block count from layout and length alone, before any byte is seen; an
    // unknown layout leaves everything empty, so Value stays 0.
    ChecksumPlan(int layout, std::uint64_t length) : layout_(layout) {
        const std::uint64_t start = HasAddedHeader(layout) ? kAddedHeaderSize : 0;
        switch (layout) {
            case kLayoutBinNoHeader:
            case kLayoutBinAddedHeader: {
                // Words from ROM offset 0x200 to the end, but for a last byte
                // alone in its 0x4000-byte read.
                const std::uint64_t first = layout == kLayoutBinNoHeader ? 0x200 : 0x400;
                std::uint64_t end = length;
                // Example: no header and length 0x8201 give length - first = 0x8001, one past a
                // whole 0x4000 block, so the last byte is dropped and the words run from 0x200 to
                // 0x8200.
                if (length > first && (length - first) % kSmdBlockSize == 1) --end;
                // std::max keeps a file shorter than `first` at an empty range rather than one
                // that runs backwards.
                words_ = {first, std::max(first, end)};
                break;
            }
            case kLayoutSmdAddedHeader:
            case kLayoutSmdNoHeader:
                start_ = start;
                // Only whole blocks count: a trailing part block is left out, so start plus three
                // blocks plus 100 bytes gives 3, and a file shorter than its header gives none.
                blocks_ = length >= start ? (length - start) / kSmdBlockSize : 0;
                break;
            case kLayoutMdNoHeader:
            case kLayoutMdAddedHeader: {
                if (length < start) break;
                // The data splits at `midpoint` (an odd last byte falls to neither half). Each
                // half is summed from 0x100 into it up to its largest whole multiple of
                // kSmdHalfBlock: the first half into the low sum, the second into the high sum. A
                // half shorter than kSmdHalfBlock leaves both ranges empty, and the checksum comes
                // out 0.
                const std::uint64_t midpoint = (length - start) / 2;
                const std::uint64_t whole = midpoint / kSmdHalfBlock * kSmdHalfBlock;
                if (whole == 0) break;
                low_ = {start + 0x100, start + whole};
                high_ = {start + midpoint + 0x100, start + midpoint + whole};
                break;
            }
            default:
                break;
        }
    }

    // Adds the chunk at `offset`; SMD chunks begin on block boundaries.
    void Add(std::uint64_t offset, const unsigned char* bytes, std::size_t count) {
        // Sums do not depend on order, so each chunk only adds its share of the layout's ranges
        // and may be of any size, SMD chunks excepted.
        switch (layout_) {
            case kLayoutBinNoHeader:
            case kLayoutBinAddedHeader: {
                const Range part = Inside(words_, offset, count);
                if (part.from >= part.to) return;
                std::uint64_t even = 0;
                std::uint64_t odd = 0;
                // SumEvenOdd counts parity from part.from, so for a part starting at an odd file
                // offset its relative even bytes are the file's odd ones, and the sums swap.
                SumEvenOdd(bytes + (part.from - offset), static_cast<std::size_t>(part.to - part.from), &even, &odd);
                // High bytes sit at even offsets of the file.
                if (part.from % 2 == 0) {
                    highSum_ += even;
                    lowSum_ += odd;
                } else {
                    highSum_ += odd;
                    lowSum_ += even;
                }
                return;
            }
            case kLayoutSmdAddedHeader:
            case kLayoutSmdNoHeader:
                ForEachBlock(start_, blocks_, offset, count, [&](std::uint64_t block, const unsigned char* at) {
                    // In block 0 the first 0x100 bytes of each half are left out, and later blocks
                    // count whole; the first half goes to the low sum, the second to the high.
                    const std::size_t skip = block == 0 ? 0x100 : 0;
                    lowSum_ += SumBytes(at + skip, kSmdHalfBlock - skip);
                    highSum_ += SumBytes(at + kSmdHalfBlock + skip, kSmdHalfBlock - skip);
                }, bytes);
                return;
            case kLayoutMdNoHeader:
            case kLayoutMdAddedHeader:
                // Each half's range is cut to this chunk and added to its own sum; one range may
                // span several chunks.
                for (auto [range, sum] : {std::pair{low_, &lowSum_}, std::pair{high_, &highSum_}}) {
                    const Range part = Inside(range, offset, count);
                    if (part.from < part.to) {
                        *sum += SumBytes(bytes + (part.from - offset), static_cast<std::size_t>(part.to - part.from));
                    }
                }
                return;
            default:
                return;
        }
    }

    // Adding the high-byte sum shifted by 8 to the low-byte sum and keeping 16 bits equals the
    // big-endian word sum mod 65536: bytes 12 FF 34 01 give 0x4600 + 0x100 = 0x4700, as 0x12FF +
    // 0x3401 does.
    std::uint16_t Value() const { return static_cast<std::uint16_t>((highSum_ << 8) + lowSum_); }

    // Calls `take(index, bytes)` for each whole SMD block of the data (from
    // `start`, `blocks` of them) inside the chunk at `offset`.
    template <typename Take>
    static void ForEachBlock(std::uint64_t start, std::uint64_t blocks, std::uint64_t offset, std::size_t count,
                             Take take, const unsigned char* bytes) {
        // Starting at max(offset, start) skips the copier header in the first chunk; later chunks
        // begin at start plus whole blocks, so `at` stays on a block boundary. A block that does
        // not end inside the chunk is not taken.
        std::uint64_t at = std::max(offset, start);
        for (; at + kSmdBlockSize <= offset + count; at += kSmdBlockSize) {
            const std::uint64_t block = (at - start) / kSmdBlockSize;
            if (block >= blocks) return;
            take(block, bytes + (at - offset));
        }
    }

private:
    int layout_;
    // words_ serves the BIN layouts, low_ and high_ the MD layouts, start_ and blocks_ the SMD
    // layouts.
    Range words_, low_, high_;
    std::uint64_t start_ = 0;
    std::uint64_t blocks_ = 0;
    // Sums of single bytes in 64 bits, cut to 16 bits only in Value.
    std::uint64_t highSum_ = 0;
    std::uint64_t lowSum_ = 0;
};

}  // namespace

std::uint64_t SumBytes(const unsigned char* bytes, std::size_t count) {
    std::uint64_t total = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // _mm_sad_epu8 against zero adds each group of 8 bytes into one 64-bit lane, so each 16-byte
    // step builds up two lanes that are folded at the end; the tail under 16 bytes, or all bytes
    // without SSE2, is added one by one.
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
    }
    total = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < count; ++i) total += bytes[i];
    return total;
}

void SumEvenOdd(const unsigned char* bytes, std::size_t count, std::uint64_t* even, std::uint64_t* odd) {
    // Only the even sum and the total are kept, and the odd sum is their difference; results add
    // to *even and *odd rather than replace them, so callers start them at zero.
    std::uint64_t evens = 0;
    std::uint64_t all = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i evenBytes = _mm_set1_epi16(0x00FF);  // little-endian: the first byte of each pair
    __m128i sumAll = zero;
    __m128i sumEven = zero;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        sumAll = _mm_add_epi64(sumAll, _mm_sad_epu8(v, zero));
        // Masking each 16-bit lane with 0x00FF keeps the bytes at even positions; i moves in steps
        // of 16, so these are even counted from `bytes`, and the tail's i % 2 continues the same
        // count.
        sumEven = _mm_add_epi64(sumEven, _mm_sad_epu8(_mm_and_si128(v, evenBytes), zero));
    }
    const auto fold = [](__m128i v) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    };
    all = fold(sumAll);
    evens = fold(sumEven);
#endif
    for (; i < count; ++i) {
        all += bytes[i];
        if (i % 2 == 0) evens += bytes[i];
    }
    *even += evens;
    *odd += all - evens;
}

bool SumImage(const ReadOnlyFile& file, int layout, bool plain, ImageSums* sums) {
    // `sums` must be non-null: its prefix fields are read below even when no plain CRC is wanted.
    if (!file.IsOpen() || layout < kLayoutBinNoHeader || layout > kLayoutSmdNoHeader) return false;
    const std::uint64_t length = file.Length();
    const std::uint64_t start = HasAddedHeader(layout) ? kAddedHeaderSize : 0;
    const bool smd = layout == kLayoutSmdAddedHeader || layout == kLayoutSmdNoHeader;
    const bool md = layout == kLayoutMdNoHeader || layout == kLayoutMdAddedHeader;
    const std::uint64_t smdBlocks = length >= start ? (length - start) / kSmdBlockSize : 0;

    ChecksumPlan checksum(layout, length);
    // Both CRCs start from all ones; only the CRC-32 is inverted at the end.
    std::uint16_t crc16 = 0xFFFF;
    std::uint32_t crc32 = 0xFFFFFFFFu;
    // An MD layout turns the plain CRC off even when it is asked for, and plainKnown then reports
    // false.
    const bool wantPlain = plain && !md;
    Crc32WithPrefixes plainCrc(wantPlain ? sums->prefixSizes : nullptr, wantPlain ? sums->prefixEvery : 0, sums->prefixUpTo);

    // One reused buffer per thread: the first chunk also holds the copier
    // header, so that the data's chunks begin at whole blocks.
    thread_local std::unique_ptr<unsigned char[]> buffer;
    thread_local std::unique_ptr<unsigned char[]> deinterleaved;
    const unsigned char* memory = file.Memory();
    // A file whose bytes are all in memory is summed in place and never needs the read buffer;
    // make_unique_for_overwrite skips zeroing, since each read fills the bytes that are then
    // summed.
    if (!memory && !buffer) buffer = std::make_unique_for_overwrite<unsigned char[]>(kChunk + kAddedHeaderSize);
    if (wantPlain && smd && !deinterleaved) deinterleaved = std::make_unique_for_overwrite<unsigned char[]>(kSmdBlockSize);

    std::uint64_t offset = 0;
    while (offset < length) {
        // Example: with a header, chunks run [0, start + kChunk), [start + kChunk, start + 2 *
        // kChunk) and so on, the last cut at length; without a header they are plain multiples of
        // kChunk.
        const std::uint64_t chunkEnd = std::min(length, (offset == 0 ? start : offset) + kChunk);
        const auto count = static_cast<std::size_t>(chunkEnd - offset);
        const unsigned char* bytes = memory != nullptr ? memory + offset : buffer.get();
        // ReadAt retries short reads, so fewer bytes than asked means the file ended early or
        // failed, and the pass gives up.
        if (memory == nullptr && file.ReadAt(offset, buffer.get(), count) != static_cast<std::int64_t>(count)) {
            return false;
        }
        // Both CRCs cover every byte of the file, copier header included.
        crc16 = Crc16Update(bytes, static_cast<std::int64_t>(count), crc16);
        crc32 = Crc32Update(bytes, static_cast<std::int64_t>(count), crc32);
        checksum.Add(offset, bytes, count);
        if (wantPlain && smd) {
            // Only whole blocks of the data become plain image, each deinterleaved into the side
            // buffer; a trailing part block stays out of plainSize.
            ChecksumPlan::ForEachBlock(start, smdBlocks, offset, count, [&](std::uint64_t, const unsigned char* at) {
                DeinterleaveSmdBlock(at, deinterleaved.get());
                plainCrc.Update(deinterleaved.get(), kSmdBlockSize);
                if (sums->plainBytes) sums->plainBytes(deinterleaved.get(), kSmdBlockSize);
            }, bytes);
        } else if (wantPlain) {
            // For the other layouts, the plain image is the file from `start` on, cut to this
            // chunk.
            const Range part = Inside({start, length}, offset, count);
            if (part.from < part.to) {
                plainCrc.Update(bytes + (part.from - offset), static_cast<std::size_t>(part.to - part.from));
                if (sums->plainBytes) {
                    sums->plainBytes(bytes + (part.from - offset), static_cast<std::size_t>(part.to - part.from));
                }
            }
        }
        offset = chunkEnd;
    }
    sums->checksum = checksum.Value();
    sums->crc16 = crc16;
    sums->crc32 = ~crc32;
    sums->plainKnown = wantPlain;
    sums->plainSize = wantPlain ? plainCrc.Size() : 0;
    sums->plainCrc32 = wantPlain ? plainCrc.Value() : 0;
    sums->prefixCrc32s = plainCrc.Prefixes();
    return true;
}

}  // namespace tavrel
