// The cartridge checksum written the long way, as reads of 0x4000 bytes and
// MD pieces of 0x2000 bytes define it: the oracle for the block-wise code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/rom_layout.h"

namespace tavrel::testing {

// Adds up 16-bit big-endian words modulo 0x10000, with the word order and start chosen by layout;
// a layout outside 1 to 6 gives 0.
inline std::uint16_t ReferenceChecksum(const std::vector<std::uint8_t>& file, int layout) {
    const std::size_t S = file.size();
    std::uint32_t sum = 0;
    // Reads past the end give zero, so a short tail is padded with zeros.
    auto at = [&](std::size_t i) -> unsigned { return i < S ? file[i] : 0u; };
    if (layout == 1 || layout == 4) {
        std::size_t offset = layout == 1 ? 0x200 : 0x400;
        for (;;) {
            // Layouts 1 and 4 read plain data from offset 0x200 or 0x400 in pieces of up to
            // 0x4000. A piece shorter than 2 bytes ends the sum, so a lone final byte is dropped,
            // while an odd last byte inside a longer piece pairs with zero.
            const std::size_t n = offset < S ? std::min<std::size_t>(0x4000, S - offset) : 0;
            if (n < 2) break;
            for (std::size_t i = 0; i < n; i += 2) sum += at(offset + i) * 256 + (i + 1 < n ? at(offset + i + 1) : 0);
            offset += n;
        }
    } else if (layout == 2 || layout == 6) {
        const std::size_t base = layout == 2 ? 0x200 : 0;
        // Layouts 2 and 6 use whole 0x4000-byte interleaved blocks after a 0x200 or 0 byte prefix.
        // A partial last block is ignored, and the first 0x200 decoded bytes are skipped.
        const std::size_t blocks = S >= base ? (S - base) / 0x4000 : 0;
        for (std::size_t j = 0; j < blocks; ++j) {
            unsigned char raw[0x4000], rom[0x4000];
            for (std::size_t i = 0; i < 0x4000; ++i) raw[i] = static_cast<unsigned char>(at(base + j * 0x4000 + i));
            DeinterleaveSmdBlock(raw, rom);
            for (std::size_t i = j == 0 ? 0x200 : 0; i < 0x4000; i += 2) sum += rom[i] * 256u + rom[i + 1];
        }
    } else if (layout == 3 || layout == 5) {
        const std::size_t base = layout == 5 ? 0x200 : 0;
        // Layouts 3 and 5 split the data into two halves of M bytes and merge matching 0x2000
        // pieces; for example, S=0x8000 with base 0 gives M=0x4000 and two merged blocks.
        const std::size_t M = S >= base ? (S - base) / 2 : 0;
        for (std::size_t i = 0; i < M / 0x2000; ++i) {
            unsigned char one[0x2000], two[0x2000], rom[0x4000];
            for (std::size_t k = 0; k < 0x2000; ++k) {
                one[k] = static_cast<unsigned char>(at(base + i * 0x2000 + k));
                two[k] = static_cast<unsigned char>(at(base + M + i * 0x2000 + k));
            }
            MergeMdPieces(one, two, rom);
            for (std::size_t p = i == 0 ? 0x200 : 0; p < 0x4000; p += 2) sum += rom[p] * 256u + rom[p + 1];
        }
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace tavrel::testing
