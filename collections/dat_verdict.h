// What the DATs say of one image: the DAT column's text, and the roms of the
// DATs that the image is, which tell what a collection holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/dat_index.h"
#include "collections/plain_image.h"

namespace tavrel {

class ReadOnlyFile;
struct ImageDigests;

struct DatVerdict {
    std::string text;
    // Every rom of the DATs whose size, CRC-32 and (where the DAT gives one)
    // SHA-1 the image has, in any DAT: indexes into DatIndex::Roms(). Empty
    // unless the text is Ok or Baddump.
    std::vector<std::uint32_t> roms;
    // Where the listing keeps them: the image's digests, for DATs read later
    // (VerdictFromDigests).
    std::shared_ptr<ImageDigests> digests;

    void Clear() {
        text.clear();
        roms.clear();
        digests.reset();
    }
};

// The DAT column, first answer that holds:
//   "Ok(<game>)": the plain image's size and CRC-32 match a rom of the DATs,
//     and its SHA-1 too where the DAT gives one (the first such rom in DAT
//     order); "Baddump(<game>)" when the DAT marks that rom a bad dump;
//   "Overdump(<game>)": the image is a rom of the DATs followed by padding
//     (one byte value repeated) or by repeats of that rom from its start,
//     the last perhaps partial;
//   "Unknown(starts with <game>)": the image is a rom of the DATs followed by
//     anything else (an expanded hack, two images joined);
//   "Unknown(serial <S>: <game> +N)": no bytes match, but the header's
//     product code `productCode` is, its revision aside, the serial of
//     exactly one title of the DATs and no placeholder (its first entry
//     named, " +N" for its other entries);
//   "Unknown".
// What a layout leaves over (bytes past an SMD image's last whole block, an
// MD image's odd last byte) is a tail as above: such an image is never Ok.
// `known`, when given, holds the plain image's digests already found, with
// prefix CRC-32s at the DATs' distinct sizes.
DatVerdict VerifyAgainstDats(const ReadOnlyFile& file, int layout, const DatIndex& dats,
                             const PlainDigests* known = nullptr, std::string_view productCode = {});

// The answers of VerifyAgainstDats, for VerdictFromDigests to give the
// same: where the whole image is `first` (the first rom it is; with what
// the layout leaves over, padding or not), and where it is no rom whole but
// starts with `startsWith` (null for none).
std::string WholeMatchText(const DatRom& first, bool nothingLeft, bool leftIsPadding);
std::string NoWholeMatchText(const DatRom* startsWith, const DatIndex& dats, std::string_view productCode);

// The last answer of VerifyAgainstDats, where no bytes match:
// "Unknown(serial <S>: <game> +N)" or "Unknown".
std::string SerialVerdictText(const DatIndex& dats, std::string_view productCode);

// Whether the layout leaves bytes of the file out of the image as it runs,
// and whether those are one byte value (or none).
void DescribeLeftOver(const ReadOnlyFile& file, int layout, bool* nothingLeft, bool* isPadding);

// A game's title: its name without the tags in parentheses and brackets
// that tell regions, revisions and dumps apart ("Sonic (USA) (Rev 1)" ->
// "Sonic").
std::string GameTitle(std::string_view game);

// A product code that stands for none: all its digits zero or all X
// ("00000000-03", "XXXXXXXX-00", "T-XXXXXX-XX", "MK-0000-00"), or empty.
bool IsPlaceholderSerial(std::string_view code);

}  // namespace tavrel
