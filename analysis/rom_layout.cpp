/*
 * Finds the 256-byte cartridge header in an image stored in one of six layouts by probing
 * candidate places in a fixed order and stopping at the first window that holds the "SEGA" mark.
 * Plain images are read directly at 0x100, with or without a 0x200-byte added header. SMD images
 * are rebuilt by deinterleaving their first 0x4000-byte block. MD images are rebuilt by merging
 * bytes read at the data start and at the midpoint of the data. Each probe reports a hit, a miss
 * that moves on to the next layout, or a read that returned nothing, which ends the whole search
 * with no layout.
 */
#include "analysis/rom_layout.h"

#include <cstring>

#include "analysis/read_only_file.h"
#include "analysis/rom_header.h"

namespace tavrel {
namespace {

// Bytes searched for the mark: ten in a plain image, five in a rebuilt SMD block, eight in a
// rebuilt MD block.
constexpr std::size_t kPlainWindow = 10;
constexpr std::size_t kSmdWindow = 5;
constexpr std::size_t kMdWindow = 8;
// Offset of the header both in a plain file (after any added header) and in a rebuilt block.
constexpr std::uint64_t kHeaderOffset = 0x100;

// Reads `count` bytes at `offset` into a zeroed buffer; returns the count read
// (0 on a read error, which the probes treat as "no byte read").
std::size_t ReadCleared(const ReadOnlyFile& file, std::uint64_t offset, unsigned char* buffer,
                        std::size_t count) {
    // Clearing first means a short read leaves the rest of the buffer zero, which HasSegaMark
    // takes as the end of the text.
    std::memset(buffer, 0, count);
    std::int64_t n = file.ReadAt(offset, buffer, count);
    // A negative and a zero result both map to 0.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Result of one probe: a hit, a miss (go on), or a read that yielded nothing
// (give up on the file).
enum class Probe { kHit, kMiss, kNoData };

Probe ProbePlain(const ReadOnlyFile& file, std::uint64_t headerOffset, RomHeader* header) {
    unsigned char window[kPlainWindow];
    if (ReadCleared(file, headerOffset, window, sizeof window) == 0) return Probe::kNoData;
    if (!HasSegaMark(window, sizeof window)) return Probe::kMiss;
    unsigned char bytes[sizeof(RomHeader)] = {};
    // The second read's count is not checked: a file shorter than the header leaves the tail zero
    // and the hit still stands.
    ReadCleared(file, headerOffset, bytes, sizeof bytes);
    std::memcpy(header, bytes, sizeof bytes);
    return Probe::kHit;
}

Probe ProbeSmd(const ReadOnlyFile& file, std::uint64_t dataOffset, unsigned char* raw,
               unsigned char* rom, RomHeader* header) {
    std::memset(rom, 0, kSmdBlockSize);
    // A block cut short by the end of the file deinterleaves with zeros in place of the missing
    // bytes.
    if (ReadCleared(file, dataOffset, raw, kSmdBlockSize) == 0) return Probe::kNoData;
    DeinterleaveSmdBlock(raw, rom);
    // ROM bytes 0x100 and 0x101 come from block bytes 0x2080 and 0x80, so the mark lies in both
    // halves of the block.
    if (!HasSegaMark(rom + kHeaderOffset, kSmdWindow)) return Probe::kMiss;
    std::memcpy(header, rom + kHeaderOffset, sizeof(RomHeader));
    return Probe::kHit;
}

Probe ProbeMd(const ReadOnlyFile& file, std::uint64_t dataOffset, std::uint64_t midpoint,
              unsigned char* raw, unsigned char* rom, RomHeader* header) {
    unsigned char pieceOne[kSmdHalfBlock];
    std::memset(rom, 0, kSmdBlockSize);
    if (ReadCleared(file, dataOffset, raw, kSmdBlockSize) == 0) return Probe::kNoData;
    // Only the first half of each read is used, and piece one is copied out because the second
    // read overwrites raw.
    std::memcpy(pieceOne, raw, kSmdHalfBlock);
    // The result is not checked; a read that yields nothing leaves raw zeroed, so piece two is all
    // zeros.
    ReadCleared(file, dataOffset + midpoint, raw, kSmdBlockSize);
    MergeMdPieces(pieceOne, raw, rom);
    if (!HasSegaMark(rom + kHeaderOffset, kMdWindow)) return Probe::kMiss;
    std::memcpy(header, rom + kHeaderOffset, sizeof(RomHeader));
    return Probe::kHit;
}

}  // namespace

const char* RomLayoutText(int layout) {
    switch (layout) {
        case kLayoutBinNoHeader: return "BIN,No Header";
        case kLayoutSmdAddedHeader: return "SMD,Added Header";
        case kLayoutMdNoHeader: return "MD,No Header";
        case kLayoutBinAddedHeader: return "BIN,Added Header";
        case kLayoutMdAddedHeader: return "MD,Added Header";
        case kLayoutSmdNoHeader: return "SMD,No Header";
        default: return "";
    }
}

// Scans only up to the first zero byte or `length`, so a zero before the mark hides it; with
// length 5 the mark can match only at index 0 or 1.
bool HasSegaMark(const unsigned char* window, std::size_t length) {
    std::size_t end = 0;
    while (end < length && window[end] != 0) ++end;
    // i + 4 <= end keeps the comparison inside the text; when end is under 4 the loop does not
    // run.
    for (std::size_t i = 0; i + 4 <= end; ++i) {
        if (std::memcmp(window + i, "SEGA", 4) == 0) return true;
    }
    return false;
}

void DeinterleaveSmdBlock(const unsigned char* block, unsigned char* rom) {
    for (std::size_t k = 0; k < kSmdHalfBlock; ++k) {
        rom[2 * k + 1] = block[k];
        rom[2 * k] = block[kSmdHalfBlock + k];
    }
}

void MergeMdPieces(const unsigned char* pieceOne, const unsigned char* pieceTwo, unsigned char* rom) {
    for (std::size_t k = 0; k < kSmdHalfBlock; ++k) {
        rom[2 * k + 1] = pieceOne[k];
        rom[2 * k] = pieceTwo[k];
    }
}

int LocateRomHeader(const char* path, RomHeader* header) {
    ReadOnlyFile file(path);
    return LocateRomHeader(file, header);
}

int LocateRomHeader(const ReadOnlyFile& file, RomHeader* header) {
    if (!file.IsOpen()) return kLayoutNone;
    const std::uint64_t length = file.Length();

    // Each size check guards the probes after it: 0x200 bytes for a plain image, 0x400 with an
    // added header, 0x4200 for the SMD and MD block probes.
    if (length < 0x200) return kLayoutNone;
    switch (ProbePlain(file, kHeaderOffset, header)) {
        case Probe::kHit: return kLayoutBinNoHeader;
        case Probe::kNoData: return kLayoutNone;
        case Probe::kMiss: break;
    }

    if (length < 0x400) return kLayoutNone;
    switch (ProbePlain(file, kAddedHeaderSize + kHeaderOffset, header)) {
        case Probe::kHit: return kLayoutBinAddedHeader;
        case Probe::kNoData: return kLayoutNone;
        case Probe::kMiss: break;
    }

    if (length < kAddedHeaderSize + kSmdBlockSize) return kLayoutNone;
    static_assert(kSmdBlockSize == 0x4000);
    // Both 16 KiB buffers are shared by the four block probes; each probe clears rom and refills
    // raw before use.
    unsigned char raw[kSmdBlockSize];
    unsigned char rom[kSmdBlockSize];

    struct Step {
        int layout;
        bool md;
        std::uint64_t dataOffset;
    };
    // The first hit wins, so this order decides between layouts that would both show the mark: SMD
    // with an added header before SMD without, MD without before MD with.
    const Step steps[] = {
        {kLayoutSmdAddedHeader, false, kAddedHeaderSize},
        {kLayoutSmdNoHeader, false, 0},
        {kLayoutMdNoHeader, true, 0},
        {kLayoutMdAddedHeader, true, kAddedHeaderSize},
    };
    for (const Step& step : steps) {
        Probe result;
        if (step.md) {
            // Midpoint of the data after any added header; a 0x80200-byte file with 0x200 added
            // gives (0x80200 - 0x200) / 2 = 0x40000, so piece two is read at 0x40200.
            const std::uint64_t midpoint = (length - step.dataOffset) / 2;
            result = ProbeMd(file, step.dataOffset, midpoint, raw, rom, header);
        } else {
            result = ProbeSmd(file, step.dataOffset, raw, rom, header);
        }
        if (result == Probe::kHit) return step.layout;
        if (result == Probe::kNoData) return kLayoutNone;
    }
    return kLayoutNone;
}

// An empty file also gives 0, so it cannot be told apart from one that failed to open.
std::uint64_t GetFileLength(const char* path) {
    ReadOnlyFile file(path);
    return file.IsOpen() ? file.Length() : 0;
}

}  // namespace tavrel
