// The cartridge header as the ROM holds it, and the row of texts decoded from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

// ROM bytes 0x100 to 0x1FF. Texts are space-padded 8-bit characters without a
// terminating zero; numbers are big-endian.
struct RomHeader {
    char systemType[16];
    char copyright[16];
    char domesticTitle[48];
    char overseasTitle[48];
    char productType[2];
    char separator;
    char productCode[11];
    unsigned char checksum[2];
    char ioSupport[16];
    unsigned char romStart[4];
    unsigned char romEnd[4];
    unsigned char ramStart[4];
    unsigned char ramEnd[4];
    char sramTag[2];
    unsigned char sramCode1;
    unsigned char sramCode2;
    unsigned char sramStart[4];
    unsigned char sramEnd[4];
    char modemInfo[12];
    char memo[40];
    char regions[16];
};
static_assert(sizeof(RomHeader) == 256, "the cartridge header is 256 bytes");
static_assert(offsetof(RomHeader, checksum) == 0x8E);
static_assert(offsetof(RomHeader, romStart) == 0xA0);
static_assert(offsetof(RomHeader, sramTag) == 0xB0);
static_assert(offsetof(RomHeader, modemInfo) == 0xBC);
static_assert(offsetof(RomHeader, regions) == 0xF0);

inline constexpr std::size_t kInfoSlotSize = 128;
inline constexpr std::size_t kInfoSlotCount = 19;

// The texts of one analysed file, each zero-terminated. The 19 slots after
// FilePath stand in the order of the list's columns 2 to 20.
struct InfoRow {
    char FilePath[256];
    char FileSize[kInfoSlotSize];
    char Format[kInfoSlotSize];
    char SEGA_ID[kInfoSlotSize];
    char CartnameJ[kInfoSlotSize];
    char CartnameE[kInfoSlotSize];
    char Copyright[kInfoSlotSize];
    char Product[kInfoSlotSize];
    char CartCode[kInfoSlotSize];
    char SupDevice[kInfoSlotSize];
    char ROMSize[kInfoSlotSize];
    char RAMSize[kInfoSlotSize];
    char SRAMInfo[kInfoSlotSize];
    char SRAMSize[kInfoSlotSize];
    char MODEMInfo[kInfoSlotSize];
    char MEMO[kInfoSlotSize];
    char Country[kInfoSlotSize];
    char CheckSum[kInfoSlotSize];
    char CRC16[kInfoSlotSize];
    char CRC32[kInfoSlotSize];

    // Slot k of the 19 (0 is FileSize, 18 is CRC32), addressed from the
    // record's start so that no pointer runs past the array it came from.
    const char* Slot(std::size_t k) const {
        return reinterpret_cast<const char*>(this) + kFirstSlotOffset + k * kInfoSlotSize;
    }
    static constexpr std::size_t kFirstSlotOffset = 256;
};
static_assert(sizeof(InfoRow) == 256 + kInfoSlotCount * kInfoSlotSize, "no padding between slots");
static_assert(offsetof(InfoRow, FileSize) == InfoRow::kFirstSlotOffset);
static_assert(offsetof(InfoRow, CRC32) == InfoRow::kFirstSlotOffset + 18 * kInfoSlotSize);

// The slot names, which are also the titles of columns 2 to 20.
extern const char* const kInfoSlotNames[kInfoSlotCount];

// Removes trailing spaces (0x20 only) in place.
void TrimTrailingSpaces(char* text);

// Reverses the four bytes of a 32-bit value.
std::uint32_t SwapBytes32(std::uint32_t value);

// The ROMSize text: the header's ROM range against the file's length, which
// matches as the file's length (layouts 1, 3, 6) or that length less 512
// (layouts 2, 4, 5) in 32-bit arithmetic; a file of 4 GiB or more never
// matches. Writes the "ROMSize  : %d Bytes" line for a match without an
// added header.
void FormatRomSize(std::uint64_t fileLength, int layout, const RomHeader& header, char* slot);

// Fills `row` (zero-filled by the caller) from the file at `path`, its layout
// (1 to 6) and its located header.
void BuildInfoRow(const char* path, int layout, const RomHeader& header, InfoRow* row);
// The same from one file already open: every slot then describes that one
// file, with the length taken at its open, whatever happens to the name.
// The checksum and the digests come from one pass over the file; `sums`,
// when given, also gets what that pass found, the CRC-32 of the image as it
// runs among it where the layout lets one pass find it.
class ReadOnlyFile;
struct ImageSums;
void BuildInfoRow(const ReadOnlyFile& file, const char* path, int layout, const RomHeader& header, InfoRow* row,
                  ImageSums* sums = nullptr);

}  // namespace tavrel
