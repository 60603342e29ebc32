#include "analysis/digests.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <isa-l/crc.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"

namespace tavrel {
namespace {

// Slicing-by-8 tables: kSlices[k][b] is the CRC-16 of byte b followed by k
// zero bytes, built from Crc16Table.
constexpr std::array<std::array<std::uint16_t, 256>, 8> MakeCrc16Slices() {
    std::array<std::array<std::uint16_t, 256>, 8> slices{};
    slices[0] = Crc16Table;
    for (int k = 1; k < 8; ++k) {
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
    while (n >= 8) {
        const std::uint32_t x = c ^ (p[0] | (std::uint32_t{p[1]} << 8));
        c = kCrc16Slices[7][x & 0xFF] ^ kCrc16Slices[6][x >> 8] ^ kCrc16Slices[5][p[2]] ^
            kCrc16Slices[4][p[3]] ^ kCrc16Slices[3][p[4]] ^ kCrc16Slices[2][p[5]] ^
            kCrc16Slices[1][p[6]] ^ kCrc16Slices[0][p[7]];
        p += 8;
        n -= 8;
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
    if (!file.IsOpen()) {
        WriteDiagnostic("Open Error(%s)\n", path);
        return false;
    }
    std::uint16_t crc16 = 0xFFFF;
    std::uint32_t crc32 = 0xFFFFFFFFu;
    auto buffer = std::make_unique<unsigned char[]>(kDigestBlock);
    std::uint64_t offset = 0;
    for (;;) {
        const std::int64_t n = file.ReadAt(offset, buffer.get(), kDigestBlock);
        if (n < 0) {
            WriteDiagnostic("Read Error(%s)", path);
            return false;
        }
        crc32 = Crc32Update(buffer.get(), n, crc32);
        crc16 = Crc16Update(buffer.get(), n, crc16);
        if (static_cast<std::size_t>(n) < kDigestBlock) break;
        offset += static_cast<std::uint64_t>(n);
    }
    std::snprintf(crc16Text, 128, "%04X", unsigned{crc16});
    std::snprintf(crc32Text, 128, "%08X", static_cast<unsigned>(~crc32));
    return true;
}

}  // namespace tavrel
