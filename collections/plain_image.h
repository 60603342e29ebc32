// The cartridge image as it runs: the plain ROM bytes, whatever the layout
// of the file (a 512-byte copier header removed, SMD blocks and MD halves put
// back in byte order). DAT files list good dumps in this form.
#pragma once

#include <cstdint>
#include <functional>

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
};
PlainDigests PlainImageDigests(const ReadOnlyFile& file, int layout);
Sha1 PlainImageSha1(const ReadOnlyFile& file, int layout);

// The DAT column: "Ok(<game name>)" when the plain image's size and CRC-32
// match a rom of the DATs, and its SHA-1 too where the DAT gives one (the
// first such rom in DAT order); "Unknown" otherwise. `known`, when given,
// holds the plain image's size and CRC-32 already found.
std::string VerifyAgainstDats(const ReadOnlyFile& file, int layout, const DatIndex& dats,
                              const PlainDigests* known = nullptr);

}  // namespace tavrel
