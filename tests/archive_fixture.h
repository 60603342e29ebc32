// Archives written in the tests, through libarchive's writer.
#pragma once

#include <string>
#include <vector>

#include "tests/rom_fixture.h"

namespace tavrel::testing {

struct ArchiveMember {
    std::string name;
    Bytes bytes;
};

// `kind`: "zip", "zip-store", "7z", "tar", "tar.gz", "tar.bz2", "tar.xz",
// "gz" (one member, its name unused). A non-empty `passphrase` encrypts zip
// members. Returns false when libarchive cannot write it.
bool WriteArchive(const std::string& path, const std::string& kind, const std::vector<ArchiveMember>& members,
                  const std::string& passphrase = "");

}  // namespace tavrel::testing
