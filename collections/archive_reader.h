// Cartridge images kept inside archives (.zip, .7z, .gz, .tar and the
// compressed tars), read member by member into memory through libarchive
// (ordinary zips straight from their directory: zip_members.h).
// Nothing is written anywhere: no temporary file, no extraction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavrel {

class ReadOnlyFile;
class InflateBudget;

// A member larger than this (uncompressed) is passed over: no cartridge comes
// near it.
inline constexpr std::uint64_t kArchiveMemberLimit = 64ull << 20;

// What one archive may inflate: this much whatever its size, then this many
// bytes for each compressed byte read, and never more than the cap in all.
// Real images, padding and all, compress 2 to 60 times; an archive whose
// bytes that give nothing (ArchiveCallbacks::wanted) go far beyond that is a
// bomb, and is passed over as soon as it is seen to be one.
inline constexpr std::uint64_t kArchiveInflateFloor = 256ull << 20;
inline constexpr std::uint64_t kArchiveInflateRatio = 200;
inline constexpr std::uint64_t kArchiveInflateCap = 64ull << 30;

// True for the names Tavrel opens as archives when their bytes are one: .zip,
// .7z, .gz, .tar, .tgz, .tar.gz, .tar.bz2, .tar.xz (any letter case).
bool IsArchiveName(std::string_view name);

// True when the first bytes of a file are those of an archive or compressed
// stream that ReadArchive reads (zip, 7z, gzip, bzip2, xz, tar).
bool LooksLikeArchive(const unsigned char* head, std::size_t size);
bool LooksLikeArchive(const ReadOnlyFile& file);

// True for a middle part of a zip split over several files ("game.z02"):
// named .z and two or more digits, beside a last part ("game.zip") that
// ends as a split zip's does. Its bytes start anywhere in the data, so only
// its name and its last part tell what it is.
bool IsSplitZipPart(const std::string& path);

// How a member is named in rows and messages: "Sonic.zip#Sonic (USA).md".
std::string MemberRowName(std::string_view archiveName, std::string_view memberName);

// The limits an archive is read within.
struct ArchiveLimits {
    std::uint64_t member = kArchiveMemberLimit;
    std::uint64_t inflateFloor = kArchiveInflateFloor;
    std::uint64_t inflateRatio = kArchiveInflateRatio;
    std::uint64_t inflateCap = kArchiveInflateCap;
};

struct ArchiveCallbacks {
    // A regular member read whole, in archive order. Its name is UTF-8 where
    // the archive says what it is (the raw bytes otherwise); the one member of
    // a compressed stream without an archive inside (game.bin.gz) is named
    // after the archive without its last extension (game.bin).
    std::function<void(const std::string& memberName, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size)>
        member;
    // A member that could not be read (too large, encrypted, damaged), or
    // with `archiveItself` the archive as a whole (damaged, a bomb); the
    // reason is a short English text.
    std::function<void(const std::string& memberName, bool archiveItself, const std::string& reason)> problem;
    // When given, asked of each member read whole before `member`: true for
    // what the reading is for (a cartridge image). The bytes of such members
    // count towards the cap only, not towards the ratio: the ratio stops
    // bytes that give nothing, so that a solid set of near-identical images
    // is read whole while a bomb is still passed over.
    std::function<bool(const unsigned char* bytes, std::uint64_t size)> wanted;
    // Looked at between blocks; true stops the reading at once, quietly.
    std::function<bool()> stopped;
    ArchiveLimits limits;
    // The budget the archive is read within, kept by the caller so that an
    // archive inside it can count against it too; one of its own when null.
    InflateBudget* budget = nullptr;
    // For an archive inside another: the outer one's budget, which what
    // this one inflates counts against as well.
    InflateBudget* enclosing = nullptr;
};

// Reads the archive whose bytes `archive` gives; `name` is its file name,
// which names the member of a plain compressed stream. Returns false, having
// reported nothing, when the bytes are not those of an archive: the file is
// then to be analysed as the file it is. Stops at the first fault of the
// archive itself; a fault of one member passes over that member.
bool ReadArchive(const ReadOnlyFile& archive, std::string_view name, const ArchiveCallbacks& callbacks);

}  // namespace tavrel
