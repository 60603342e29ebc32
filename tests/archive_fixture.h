// Archives written in the tests, through libarchive's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/rom_fixture.h"

namespace tavrel::testing {

struct ArchiveMember {
    std::string name;
    Bytes bytes;
};

// `kind`: "zip", "zip-store", "7z", "7z-store", "tar", "tar.gz", "tar.bz2", "tar.xz",
// "gz" (one member, its name unused). A non-empty `passphrase` encrypts zip
// members. Returns false when libarchive cannot write it.
bool WriteArchive(const std::string& path, const std::string& kind, const std::vector<ArchiveMember>& members,
                  const std::string& passphrase = "");

// `bytes` as one compressed stream: "gzip", "bzip2" or "xz". Streams of one
// kind joined end to end read as the bytes of all of them.
Bytes Compress(const std::string& filter, const Bytes& bytes);
// Raw deflate data and the CRC-32 of what it inflates to.
Bytes Deflate(const Bytes& bytes);
std::uint32_t Crc32Of(const Bytes& bytes);
// The same as a DAT writes it: 8 upper-case hexadecimal digits.
std::string Crc32Hex(const Bytes& bytes);

// A tar header (ustar) for a regular member of `size` bytes; sizes of 8 GiB
// and more are written in base 256, as GNU tar does.
Bytes TarHeader(const std::string& name, std::uint64_t size);

// A zip written by hand from members already deflated: their data need not be
// made again for each copy, so a zip of many large members costs nothing.
// The fields after `size` make the odd zips other tools write: stored
// members, flags (0x0800 UTF-8 name, 0x0008 sizes after the data), Unix
// modes, extra fields, a local header that disagrees with the directory.
struct DeflatedMember {
    std::string name;
    const Bytes* deflated;  // the member's data as stored in the zip
    std::uint32_t crc;
    std::uint64_t size;
    unsigned method = 8;
    unsigned flags = 0;
    unsigned madeBy = 20;         // MS-DOS; 0x031E is Unix
    std::uint32_t attributes = 0;  // external: a Unix mode in the high half
    Bytes extra{};                 // in both headers
    std::string localName{};       // when not empty, the local header's name
    Bytes localExtra{};            // when not empty, the local header's extra fields
};
// `offsets`, when given, overrides the directory's local header offsets in
// turn; `reversed` lists the members in the directory last first.
Bytes MakeDeflatedZip(const std::vector<DeflatedMember>& members, const std::vector<std::uint32_t>& offsets = {},
                      bool reversed = false);

}  // namespace tavrel::testing
