// The cartridge image as it runs: the plain ROM bytes, whatever the layout
// of the file (a 512-byte copier header removed, SMD blocks and MD halves put
// back in byte order). DAT files list good dumps in this form.
#pragma once

#include <cstdint>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "collections/dat_index.h"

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
// The SHA-1 and the MD5 of the plain image, each where asked for, in one
// pass over it.
struct StrongDigests {
    std::optional<Sha1> sha1;
    std::optional<Md5> md5;
};
StrongDigests PlainImageStrongDigests(const ReadOnlyFile& file, int layout, bool sha1, bool md5);
// The SHA-1 or MD5 of the plain image, or of its first `limit` bytes.
Sha1 PlainImageSha1(const ReadOnlyFile& file, int layout, std::uint64_t limit = UINT64_MAX);
Md5 PlainImageMd5(const ReadOnlyFile& file, int layout, std::uint64_t limit = UINT64_MAX);

}  // namespace tavrel
