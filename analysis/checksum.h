// The cartridge checksum recomputed over a file's ROM data, in the layout's
// own byte order, and the verdict text that compares it with the stored one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

class ReadOnlyFile;

// Sums the ROM's big-endian 16-bit words from ROM offset 0x200 on. Returns
// false, leaving *sum as it was, only when the file cannot be opened. A layout
// outside 1 to 6 succeeds with 0.
bool ComputeRomChecksum(const char* path, int layout, std::uint16_t* sum);
bool ComputeRomChecksum(const ReadOnlyFile& file, int layout, std::uint16_t* sum);

// "Ok(%d)" or "Bad(stored,CALC = computed(+/-amount))"; at most 31 characters.
void FormatChecksumVerdict(std::uint16_t stored, std::uint16_t computed, char* out, std::size_t size);

}  // namespace tavrel
