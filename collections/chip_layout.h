// Cartridges as MAME's software lists describe them: the chips of a board
// and where each lies in the image as the console sees it. A chip may lie
// as it is at an offset, with the bytes of each 16-bit word swapped, or as
// the even or odd bytes of 16-bit words (two 8-bit chips side by side).
// A collector's image is matched against the whole board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/phrase.h"

namespace tavrel {

struct ChipPlace {
    enum class Kind : std::uint8_t {
        kBytes,         // the chip's bytes at `offset`, as they are
        kSwappedWords,  // the same with the two bytes of each 16-bit word swapped
        kEveryOtherByte  // the chip's bytes at offset, offset + 2, offset + 4, ...
    };
    std::uint64_t offset = 0;
    std::uint64_t size = 0;  // of the chip
    Kind kind = Kind::kBytes;

    bool operator==(const ChipPlace&) const = default;
};

// Whether `chips` fill an image from its first byte to its last, each byte
// from exactly one chip, as a board maps them; the image's size in `size`,
// or why not in `why`.
bool ImageOfChips(const std::vector<ChipPlace>& chips, std::uint64_t* size, Phrase* why);

// The bytes of the chip at `place` in `image` (which holds at least the
// chip's last byte), as the chip holds them.
void ChipBytes(const unsigned char* image, const ChipPlace& place, std::vector<unsigned char>* out);

}  // namespace tavrel
