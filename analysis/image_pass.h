// One pass over a cartridge file in cache-sized chunks: every sum the row
// needs (the ROM checksum of its layout, the CRC-16 and CRC-32 of the whole
// file) and, when asked, the CRC-32 of the image as it runs, each taken from
// a chunk while it is in cache. The file is read once, into one reused
// buffer, or not copied at all when its bytes are in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace tavrel {

class ReadOnlyFile;

struct ImageSums {
    std::uint16_t checksum = 0;  // the 16-bit word sum the header's checksum is checked against
    std::uint16_t crc16 = 0;     // as shown: CRC-16/MCRF4XX of the whole file
    std::uint32_t crc32 = 0;     // as shown: CRC-32 of the whole file
    // The image as it runs (the copier header removed, SMD blocks put back in
    // byte order), known for the plain and SMD layouts; MD halves take a
    // walk of their own.
    bool plainKnown = false;
    std::uint64_t plainSize = 0;
    std::uint32_t plainCrc32 = 0;
    // Asked for by the caller: the CRC-32 of the image as it runs is also
    // taken at these lengths (the sizes a DAT knows), found in `prefixCrc32s`.
    const std::set<std::uint64_t>* prefixSizes = nullptr;
    // And at every multiple of `prefixEvery` up to `prefixUpTo` (0: none).
    std::uint64_t prefixEvery = 0;
    std::uint64_t prefixUpTo = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> prefixCrc32s;
    // Asked for by the caller: handed the image as it runs, in order, in
    // pieces, while each is in cache (only where plainKnown comes out true).
    std::function<void(const unsigned char*, std::size_t)> plainBytes;
};

// Sums the open file of `layout` (1 to 6). Returns false, with nothing to
// rely on in `sums`, when the file does not give all the bytes of its length
// (cut short, a read error) or is not open: such a file is summed the long
// way, which says what became of each part.
bool SumImage(const ReadOnlyFile& file, int layout, bool plain, ImageSums* sums);

// Byte sums, the building blocks: all bytes, and the bytes at even and at
// odd positions counted from `bytes`.
std::uint64_t SumBytes(const unsigned char* bytes, std::size_t count);
void SumEvenOdd(const unsigned char* bytes, std::size_t count, std::uint64_t* even, std::uint64_t* odd);

}  // namespace tavrel
