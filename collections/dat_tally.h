// What of the DATs a collection holds, told from the roms of the DATs that
// its images are, each game within its own DAT (never by name): the games
// found, with the files they were found in, the games missing, and the roms
// an incomplete game lacks; and the missing roms as a Logiqx XML DAT (a
// "fixdat") that DAT managers take to find the rest.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collections/dat_index.h"

namespace tavrel {

class DatTally {
public:
    explicit DatTally(const DatIndex& dats) : dats_(dats) {}

    // One file row of the collection: its FileName and the roms of the DATs
    // that its image is (DatVerdict::roms, RowView::datRoms).
    void Row(std::string_view fileName, std::span<const std::uint32_t> roms);

    struct Game {
        std::size_t dat = 0;  // index into DatIndex::Dats()
        std::string name;
        std::string setName;  // a software list's short name for it ("sonic"), or ""
        // How tables name it: its name, and its short name beside it.
        std::string Label() const { return setName.empty() ? name : name + " [" + setName + "]"; }
        std::vector<const DatRom*> roms;    // all its roms, DAT order
        std::vector<const DatRom*> absent;  // those no row is
        std::vector<std::string> files;     // the rows that are one of its roms, in listed order
        bool Complete() const { return absent.empty(); }
    };
    // Every game of the DATs, in DAT order.
    std::vector<Game> Games() const;
    // How many games of each DAT (as DatIndex::Dats()) have every rom found.
    std::vector<std::size_t> FoundGames() const;
    // How many roms of each DAT some row is.
    std::vector<std::size_t> FoundRoms() const;

private:
    const DatIndex& dats_;
    std::vector<std::string> files_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits_;  // (rom, file), in listed order
};

// The missing games' absent roms as a table, one record per rom: the DAT's name,
// the game, the rom's name, size, CRC-32 (8 upper-case hex digits) and SHA-1
// (lower case, "" when the DAT gives none).
inline constexpr std::size_t kMissingColumnCount = 6;
extern const char* const kMissingColumnTitles[kMissingColumnCount];
std::vector<std::vector<std::string>> MissingRomRecords(const DatIndex& dats, const std::vector<DatTally::Game>& games);

// Writes the games of DAT `dat` among `games` as a Logiqx XML DAT of their
// absent roms (name, size, crc and the md5, sha1 and serial that the DAT
// gave), named after that DAT and with its version, in UTF-8 that XML 1.0
// holds (XmlSafe).
void WriteFixdat(std::FILE* out, const DatIndex& dats, std::size_t dat, const std::vector<DatTally::Game>& games);
// The name of that fixdat's file: "<name> (<version>) (fixdat).xml", the
// DAT's file name where it has no name or shares it, with the characters
// file systems and shells take otherwise replaced by "_", and shortened
// ("...") where longer than file systems take (255 bytes).
std::string FixdatFileName(const DatIndex& dats, std::size_t dat);
// The names of the fixdats of `which` (indexes into DatIndex::Dats()), one
// each, distinct where FixdatFileName gives two the same (letter case aside,
// as some file systems compare names): " (2)", " (3)" before
// " (fixdat).xml".
std::vector<std::string> FixdatFileNames(const DatIndex& dats, const std::vector<std::size_t>& which);

// Writes that fixdat to the file `path`: over a file already there only when
// `replace`, otherwise such a file is left as it is and the errno is EEXIST.
// False with the errno in `error` when it could not be written.
bool WriteFixdatFile(const std::string& path, bool replace, const DatIndex& dats, std::size_t dat,
                     const std::vector<DatTally::Game>& games, int* error);
// The DATs (indexes into DatIndex::Dats(), in order) of which `games` lack a rom.
std::vector<std::size_t> DatsWithMissingRoms(const std::vector<DatTally::Game>& games);

}  // namespace tavrel
