// Storage layouts of cartridge images and the search for the cartridge header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

class ReadOnlyFile;
struct RomHeader;

// Layout codes. The values are fixed; they are not the order of probing.
enum RomLayout : int {
    kLayoutNone = 0,
    kLayoutBinNoHeader = 1,
    kLayoutSmdAddedHeader = 2,
    kLayoutMdNoHeader = 3,
    kLayoutBinAddedHeader = 4,
    kLayoutMdAddedHeader = 5,
    kLayoutSmdNoHeader = 6,
};

inline constexpr std::size_t kSmdBlockSize = 0x4000;
inline constexpr std::size_t kSmdHalfBlock = 0x2000;
inline constexpr std::uint64_t kAddedHeaderSize = 0x200;

// The Format column's text for a layout; "" for any code outside 1 to 6.
const char* RomLayoutText(int layout);

// True when "SEGA" stands in the window read as a zero-terminated text of at
// most `length` bytes.
bool HasSegaMark(const unsigned char* window, std::size_t length);

// Rebuilds the 0x4000 ROM bytes of one SMD block: block byte k (k < 0x2000)
// is ROM byte 2k+1, block byte 0x2000+k is ROM byte 2k.
void DeinterleaveSmdBlock(const unsigned char* block, unsigned char* rom);

// Rebuilds 0x4000 ROM bytes from two MD pieces of 0x2000 bytes: piece-one byte
// k goes to 2k+1, piece-two byte k to 2k.
void MergeMdPieces(const unsigned char* pieceOne, const unsigned char* pieceTwo, unsigned char* rom);

// Probes the file in the fixed order of layouts. Returns 1 to 6 with all 256
// bytes of `header` written, or 0 with `header` untouched.
int LocateRomHeader(const char* path, RomHeader* header);
// The same on a file already open.
int LocateRomHeader(const ReadOnlyFile& file, RomHeader* header);

// The file's length in bytes, 0 when it cannot be opened for reading.
std::uint64_t GetFileLength(const char* path);

}  // namespace tavrel
