// The cartridge image as it runs: the plain ROM bytes, whatever the layout
// of the file (a 512-byte copier header removed, SMD blocks and MD halves put
// back in byte order). DAT files list good dumps in this form.
#pragma once

#include <cstdint>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "collections/dat_file.h"

namespace tavrel {

class ReadOnlyFile;

// Hands the plain image to `consume` in order, in pieces; returns its size.
// The same bytes as the long-hand rebuild: whole SMD blocks, all of both MD
// halves (pieces of 0x2000 from each, then what is left of each), a plain
// file whole after its header.
std::uint64_t ForEachPlainPiece(const ReadOnlyFile& file, int layout,
                                const std::function<void(const unsigned char*, std::size_t)>& consume);

struct PlainDigests {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    // The CRC-32 of the first N bytes, for each asked-for N below the size.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> prefixCrc32s;
};
PlainDigests PlainImageDigests(const ReadOnlyFile& file, int layout,
                               const std::set<std::uint64_t>* prefixSizes = nullptr);
// The SHA-1 of the plain image, or of its first `limit` bytes.
Sha1 PlainImageSha1(const ReadOnlyFile& file, int layout, std::uint64_t limit = UINT64_MAX);

// The DAT column, first answer that holds:
//   "Ok(<game>)": the plain image's size and CRC-32 match a rom of the DATs,
//     and its SHA-1 too where the DAT gives one (the first such rom in DAT
//     order); "Baddump(<game>)" when the DAT marks that rom a bad dump;
//   "Overdump(<game>)": the image is longer than a rom of the DATs and its
//     first bytes are that rom (size, CRC-32 and SHA-1 where given);
//   "Unknown(serial <S>: <game>)": no bytes match, but the header's product
//     code `productCode` is the serial of exactly one title of the DATs (its
//     first entry named, " +N" for its other entries);
//   "Unknown".
// `known`, when given, holds the plain image's digests already found, with
// prefix CRC-32s at the DATs' distinct sizes.
std::string VerifyAgainstDats(const ReadOnlyFile& file, int layout, const DatIndex& dats,
                              const PlainDigests* known = nullptr, std::string_view productCode = {});

// A game's title: its name without the tags in parentheses and brackets
// that tell regions, revisions and dumps apart ("Sonic (USA) (Rev 1)" ->
// "Sonic").
std::string GameTitle(std::string_view game);

}  // namespace tavrel
