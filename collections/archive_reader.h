// Cartridge images kept inside archives (.zip, .7z, .gz, .tar and the
// compressed tars), read member by member into memory through libarchive.
// Nothing is written anywhere: no temporary file, no extraction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavrel {

class ReadOnlyFile;

// A member larger than this (uncompressed) is passed over: no cartridge comes
// near it, and an archive bomb then costs nothing.
inline constexpr std::uint64_t kArchiveMemberLimit = 64ull << 20;

// True for the names Tavrel opens as archives: .zip, .7z, .gz, .tar, .tgz,
// .tar.gz, .tar.bz2, .tar.xz (any letter case).
bool IsArchiveName(std::string_view name);

// How a member is named in a row: "Sonic.zip#Sonic (USA).md"; the one member
// of a plain .gz takes the archive's name without ".gz".
std::string MemberRowName(std::string_view archiveName, std::string_view memberPath);

struct ArchiveCallbacks {
    // A regular member read whole, in archive order.
    std::function<void(const std::string& memberPath, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size)>
        member;
    // A member that could not be read (too large, encrypted, damaged), with
    // an empty path when the archive itself cannot be read on; the reason
    // is a short English text.
    std::function<void(const std::string& memberPath, const std::string& reason)> problem;
};

// Reads the archive whose bytes `archive` gives; `name` is its file name,
// which decides a plain .gz. Stops at the first fault of the archive itself;
// a fault of one member passes over that member.
void ReadArchive(const ReadOnlyFile& archive, std::string_view name, const ArchiveCallbacks& callbacks);

}  // namespace tavrel
