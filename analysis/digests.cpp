#include "analysis/digests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <isa-l/crc.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"

namespace tavrel {
namespace {

// Slicing-by-16 tables: kCrc16Slices[k][b] is the CRC-16 of byte b followed
// by k zero bytes, built from Crc16Table.
constexpr int kSliceCount = 16;
constexpr std::array<std::array<std::uint16_t, 256>, kSliceCount> MakeCrc16Slices() {
    std::array<std::array<std::uint16_t, 256>, kSliceCount> slices{};
    slices[0] = Crc16Table;
    for (int k = 1; k < kSliceCount; ++k) {
        for (int b = 0; b < 256; ++b) {
            const std::uint16_t prev = slices[k - 1][b];
            slices[k][b] = static_cast<std::uint16_t>((prev >> 8) ^ Crc16Table[prev & 0xFF]);
        }
    }
    return slices;
}
constexpr auto kCrc16Slices = MakeCrc16Slices();

constexpr std::size_t kDigestBlock = 256 * 1024;

}  // namespace

std::uint16_t Crc16Update(const unsigned char* bytes, std::int64_t count, std::uint16_t crc) {
    if (count <= 0) return crc;
    std::size_t n = static_cast<std::size_t>(count);
    const unsigned char* p = bytes;
    std::uint32_t c = crc;
    const auto& t = kCrc16Slices;
    while (n >= 16) {
        const std::uint32_t x = c ^ (p[0] | (std::uint32_t{p[1]} << 8));
        c = t[15][x & 0xFF] ^ t[14][x >> 8] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^
            t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
            t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += 16;
        n -= 16;
    }
    while (n-- > 0) c = Crc16Table[(c ^ *p++) & 0xFF] ^ ((c >> 8) & 0xFF);
    return static_cast<std::uint16_t>(c);
}

std::uint32_t Crc32Update(const unsigned char* bytes, std::int64_t count, std::uint32_t crc) {
    if (count <= 0) return crc;
    // The library applies the usual complement on the way in and out; undo it
    // so that this stays a plain update. It takes 32-bit lengths.
    std::uint32_t c = ~crc;
    std::uint64_t left = static_cast<std::uint64_t>(count);
    while (left > 0) {
        const std::uint64_t part = left > 0x40000000u ? 0x40000000u : left;
        c = crc32_gzip_refl(c, bytes, part);
        bytes += part;
        left -= part;
    }
    return ~c;
}

bool ComputeFileDigests(const char* path, char* crc16Text, char* crc32Text) {
    ReadOnlyFile file(path);
    return ComputeFileDigests(file, path, crc16Text, crc32Text);
}

bool ComputeFileDigests(const ReadOnlyFile& file, const char* path, char* crc16Text, char* crc32Text) {
    if (!file.IsOpen()) {
        WriteDiagnostic("Open Error(%s)\n", QuoteName(path).c_str());
        return false;
    }
    std::uint16_t crc16 = 0xFFFF;
    std::uint32_t crc32 = 0xFFFFFFFFu;
    // A small file gets a small buffer; one byte more than its length lets
    // the first read find the end.
    const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(kDigestBlock, file.Length() + 1));
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    std::uint64_t offset = 0;
    for (;;) {
        const std::int64_t n = file.ReadAt(offset, buffer.get(), block);
        if (n < 0) {
            WriteDiagnostic("Read Error(%s)", QuoteName(path).c_str());
            return false;
        }
        crc32 = Crc32Update(buffer.get(), n, crc32);
        crc16 = Crc16Update(buffer.get(), n, crc16);
        if (static_cast<std::size_t>(n) < block) break;
        offset += static_cast<std::uint64_t>(n);
    }
    std::snprintf(crc16Text, 128, "%04X", unsigned{crc16});
    std::snprintf(crc32Text, 128, "%08X", static_cast<unsigned>(~crc32));
    return true;
}

}  // namespace tavrel
