/*
 * Checks that a board's chip placements tile an image from byte 0 with no gap or overlap, giving
 * the image's size, and copies one chip's bytes back out of an image. ImageOfChips turns each chip
 * into a stretch of the image with the 16-bit word lanes it fills, sorts the stretches, merges two
 * 8-bit chips sharing one stretch, and walks them end to end. ChipBytes expects a placement that
 * passed that check.
 */
#include "collections/chip_layout.h"

#include <algorithm>

namespace tavrel {

namespace {

// 1 TiB. With offset and size each at most this, offset + size and offset + 2 * size stay far
// below the 64-bit limit.
constexpr std::uint64_t kFarthest = 1ull << 40;

}  // namespace

bool ImageOfChips(const std::vector<ChipPlace>& chips, std::uint64_t* size, Phrase* why) {
    // Each chip covers a stretch of the image, in both lanes of its 16-bit
    // words or in one of them.
    struct Stretch {
        std::uint64_t begin, end;
        unsigned lanes;  // 1 the even bytes, 2 the odd ones
    };
    std::vector<Stretch> stretches;
    for (const ChipPlace& chip : chips) {
        if (chip.size == 0) {
            *why = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip of no bytes"));
            return false;
        }
        // Far past any cartridge: no sum below may overflow.
        if (chip.offset > kFarthest || chip.size > kFarthest) {
            *why = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip past 1 TiB"));
            return false;
        }
        switch (chip.kind) {
            case ChipPlace::Kind::kBytes:
                // Lanes 3: the chip fills every byte of its stretch.
                stretches.push_back({chip.offset, chip.offset + chip.size, 3});
                break;
            case ChipPlace::Kind::kSwappedWords:
                if (chip.offset % 2 != 0 || chip.size % 2 != 0) {
                    *why = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip of swapped words at an odd offset or of an odd size"));
                    return false;
                }
                stretches.push_back({chip.offset, chip.offset + chip.size, 3});
                break;
            case ChipPlace::Kind::kEveryOtherByte: {
                const std::uint64_t begin = chip.offset & ~std::uint64_t{1};
                // The stretch starts at the word holding the chip's first byte and spans twice its
                // size; an even offset fills lane 1, an odd one lane 2. Offset 0x101 and size 0x80
                // give 0x100 to 0x200 in lane 2.
                stretches.push_back({begin, begin + 2 * chip.size, 1u << (chip.offset & 1)});
                break;
            }
        }
    }
    // Ties on begin sort by end, so the two halves of one word stretch lie side by side for the
    // merge below.
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < stretches.size();) {
        Stretch whole = stretches[i++];
        // Two chips of 8-bit width side by side make one stretch of words.
        while (i < stretches.size() && stretches[i].begin == whole.begin && stretches[i].end == whole.end &&
               (stretches[i].lanes & whole.lanes) == 0) {
            whole.lanes |= stretches[i++].lanes;
        }
        // A lone 8-bit chip, or two chips in the same lane, leaves one lane of the stretch empty.
        if (whole.lanes != 3) {
            *why = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "an 8-bit chip without the chip beside it"));
            return false;
        }
        // `at` is where the image covered so far ends; each merged stretch must start exactly
        // there.
        if (whole.begin != at) {
            *why = whole.begin < at ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "chips that overlap"))
                                    : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bytes that no chip fills"));
            return false;
        }
        at = whole.end;
    }
    if (at == 0) {
        *why = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "no chip"));
        return false;
    }
    *size = at;
    return true;
}

void ChipBytes(const unsigned char* image, const ChipPlace& place, std::vector<unsigned char>* out) {
    const auto size = static_cast<std::size_t>(place.size);
    out->resize(size);
    const unsigned char* from = image + place.offset;
    switch (place.kind) {
        case ChipPlace::Kind::kBytes:
            std::copy(from, from + size, out->begin());
            break;
        case ChipPlace::Kind::kSwappedWords:
            // With an even size, as ImageOfChips demands of this kind, every byte of `out` is
            // written.
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                (*out)[i] = from[i + 1];
                (*out)[i + 1] = from[i];
            }
            break;
        case ChipPlace::Kind::kEveryOtherByte:
            // `from` already sits on the chip's own lane, even or odd, so stepping by two stays in
            // it.
            for (std::size_t i = 0; i < size; ++i) (*out)[i] = from[2 * i];
            break;
    }
}

}  // namespace tavrel
