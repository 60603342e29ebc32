/*
 * Fills the text row of one analysed cartridge. Header text fields are copied into
 * zero-terminated, trimmed slots, and some pass through the code tables for descriptions. The
 * header's big-endian ranges become sizes. The checksum verdict and CRCs come from SumImage's
 * single pass. When that pass cannot read every byte, the long-hand checksum and digest routines
 * fill those slots instead.
 */
#include <bit>
#include <cstdio>
#include <cstring>

#include "analysis/checksum.h"
#include "analysis/code_tables.h"
#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"

namespace tavrel {

// Listed in InfoRow slot order, FileSize to CRC32, so name k belongs to Slot(k).
const char* const kInfoSlotNames[kInfoSlotCount] = {
    "FileSize", "Format",   "SEGA_ID",  "CartnameJ", "CartnameE", "Copyright", "Product",
    "CartCode", "SupDevice", "ROMSize", "RAMSize",   "SRAMInfo",  "SRAMSize",  "MODEMInfo",
    "MEMO",     "Country",  "CheckSum", "CRC16",     "CRC32",
};

void TrimTrailingSpaces(char* text) {
    // Only 0x20 is trimmed; an all-space text becomes empty.
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

std::uint32_t SwapBytes32(std::uint32_t value) {
    // Example: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

namespace {

// A header text field copied into a zero-filled buffer, so that it ends at the
// end of its field or at its first zero byte, then trimmed.
template <std::size_t N>
void CopyField(const char (&field)[N], char* out) {
    // N below the slot size leaves at least one zero byte after the field, which ends a field that
    // fills its whole width.
    static_assert(N < kInfoSlotSize);
    std::memset(out, 0, kInfoSlotSize);
    std::memcpy(out, field, N);
    TrimTrailingSpaces(out);
}

std::uint32_t ReadBigEndian32(const unsigned char (&bytes)[4]) {
    std::uint32_t raw;
    // memcpy reads the four bytes whatever their alignment; a little-endian host then swaps them
    // into value order.
    std::memcpy(&raw, bytes, 4);
    if constexpr (std::endian::native == std::endian::little) return SwapBytes32(raw);
    return raw;
}

// end - start + 1 in wrapping 32-bit arithmetic, as the signed value "%d" shows.
std::int32_t RangeSize(const unsigned char (&start)[4], const unsigned char (&end)[4]) {
    // Example: 0x000000 to 0x0FFFFF gives 0x100000 = 1048576; 0 to 0xFFFFFFFF wraps to 0, and a
    // result of 0x80000000 or more shows as negative.
    return static_cast<std::int32_t>(ReadBigEndian32(end) - ReadBigEndian32(start) + 1u);
}

void FillCopyright(const RomHeader& header, char* slot) {
    char text[kInfoSlotSize];
    CopyField(header.copyright, text);
    // "T-" may stand anywhere; up to three bytes after it form the code, so "(C)T-12 1991" gives
    // code "12" and the slot reads the text then "(12=" with the publisher name. "%s" keeps a
    // percent sign in the header from acting as a format.
    const char* mark = std::strstr(text, "T-");
    if (mark == nullptr) {
        std::snprintf(slot, kInfoSlotSize, "%s", text);
        return;
    }
    char code[4] = {};
    // code[3] stays zero from its initialiser, as strncpy does not terminate a full three-byte
    // copy; "T-" at the very end leaves the code empty.
    std::strncpy(code, mark + 2, 3);
    TrimTrailingSpaces(code);
    char name[kPublisherNameSize] = {};
    LookupPublisher(code, name, sizeof name);
    std::snprintf(slot, kInfoSlotSize, "%s(%s=%s)", text, code, name);
}

}  // namespace

void FormatRomSize(std::uint64_t length, int layout, const RomHeader& header, char* slot) {
    const std::int32_t size = RangeSize(header.romStart, header.romEnd);
    const bool addedHeader = layout == kLayoutSmdAddedHeader || layout == kLayoutBinAddedHeader ||
                             layout == kLayoutMdAddedHeader;
    // The comparison is made in 32 bits; a file of 4 GiB or more never matches.
    bool matches = false;
    // A file under 512 bytes makes length32 - 512u wrap to a large value; the signed size is
    // compared as its 32-bit unsigned pattern.
    if (length <= 0xFFFFFFFFu) {
        const std::uint32_t length32 = static_cast<std::uint32_t>(length);
        const std::uint32_t expected = static_cast<std::uint32_t>(size);
        matches = addedHeader ? length32 - 512u == expected : length32 == expected;
    }
    if (!matches) {
        std::snprintf(slot, kInfoSlotSize, "%d(Size Mismatch)", size);
        return;
    }
    std::snprintf(slot, kInfoSlotSize, "%d", size);
    if (!addedHeader) WriteDiagnostic("ROMSize  : %d Bytes\n", size);
}

namespace {

void FillSram(const RomHeader& header, InfoRow* row) {
    const char tag[3] = {header.sramTag[0], header.sramTag[1], '\0'};
    // A tag starting with a zero byte, or two spaces, means no SRAM information; SRAMSize then
    // stays as the caller zero-filled it, empty.
    if (tag[0] == '\0' || std::strcmp(tag, "  ") == 0) {
        std::snprintf(row->SRAMInfo, kInfoSlotSize, "No Information");
        return;
    }
    // Example: tag "RA" with codes 0xF8 and 0x20 reads "RA[F8][20]".
    std::snprintf(row->SRAMInfo, kInfoSlotSize, "%s[%X][%X]", tag, unsigned{header.sramCode1},
                  unsigned{header.sramCode2});
    std::snprintf(row->SRAMSize, kInfoSlotSize, "%d", RangeSize(header.sramStart, header.sramEnd));
}

}  // namespace

void BuildInfoRow(const char* path, int layout, const RomHeader& header, InfoRow* row) {
    // Opens the file itself and asks for no sums, so only the row is filled.
    ReadOnlyFile file(path);
    BuildInfoRow(file, path, layout, header, row);
}

void BuildInfoRow(const ReadOnlyFile& file, const char* path, int layout, const RomHeader& header, InfoRow* row,
                  ImageSums* sums) {
    char text[kInfoSlotSize];

    // FilePath is 256 bytes, not a 128-byte slot, so it is bounded by its own size; a longer path
    // is cut.
    std::snprintf(row->FilePath, sizeof row->FilePath, "%s", path);

    const std::uint64_t length = file.Length();
    std::snprintf(row->FileSize, kInfoSlotSize, "%llu", static_cast<unsigned long long>(length));

    std::snprintf(row->Format, kInfoSlotSize, "%s", RomLayoutText(layout));

    CopyField(header.systemType, row->SEGA_ID);
    CopyField(header.domesticTitle, row->CartnameJ);
    CopyField(header.overseasTitle, row->CartnameE);
    FillCopyright(header, row->Copyright);

    CopyField(header.productType, text);
    DescribeProductType(text, row->Product, kInfoSlotSize);

    CopyField(header.productCode, row->CartCode);

    CopyField(header.ioSupport, text);
    DescribeDevices(text, row->SupDevice, kInfoSlotSize);

    FormatRomSize(length, layout, header, row->ROMSize);
    std::snprintf(row->RAMSize, kInfoSlotSize, "%d", RangeSize(header.ramStart, header.ramEnd));
    FillSram(header, row);

    CopyField(header.modemInfo, row->MODEMInfo);
    if (row->MODEMInfo[0] == '\0') std::snprintf(row->MODEMInfo, kInfoSlotSize, "No Support");

    CopyField(header.memo, row->MEMO);

    CopyField(header.regions, text);
    DescribeRegions(text, row->Country, kInfoSlotSize);

    // The stored checksum is big-endian: bytes 0x12 0x34 give 0x1234.
    const unsigned stored = header.checksum[0] * 256u + header.checksum[1];
    // One pass gives every sum; a file that does not give all its bytes is
    // summed the long way, which says what became of each part.
    ImageSums found;
    // Only the caller's requests are carried in; every result comes from the pass.
    if (sums != nullptr) {
        found.prefixSizes = sums->prefixSizes;
        found.prefixEvery = sums->prefixEvery;
        found.prefixUpTo = sums->prefixUpTo;
        found.plainBytes = sums->plainBytes;
    }
    // The plain CRC is asked for exactly when the caller wants sums.
    const bool summed = SumImage(file, layout, sums != nullptr, &found);
    std::uint16_t computed = found.checksum;
    // After a failed pass found.checksum is not used, and the long-hand routine supplies the
    // value.
    if (!summed) ComputeRomChecksum(file, layout, &computed);
    FormatChecksumVerdict(static_cast<std::uint16_t>(stored), computed, row->CheckSum, kInfoSlotSize);

    if (summed) {
        std::snprintf(row->CRC16, kInfoSlotSize, "%04X", unsigned{found.crc16});
        std::snprintf(row->CRC32, kInfoSlotSize, "%08X", static_cast<unsigned>(found.crc32));
    } else {
        // The long-hand routine writes both CRC slots itself.
        ComputeFileDigests(file, path, row->CRC16, row->CRC32);
    }
    if (sums != nullptr) {
        if (!summed) {
            // A failed pass leaves found partly filled, so it is reset: plainKnown is false and
            // only the checksum is kept.
            found = ImageSums{};
            found.checksum = computed;  // the long way's, as the CheckSum column shows it
        }
        // The reset cleared the caller's prefixSizes pointer, so it is put back before the move
        // and survives into *sums.
        found.prefixSizes = sums->prefixSizes;
        *sums = std::move(found);
    }
}

}  // namespace tavrel
