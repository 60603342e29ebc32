// What of the DATs a collection holds, told from the DAT column of its rows:
// the games found Ok, with the files they were found in, and the games
// missing; and the missing games as a Logiqx XML DAT (a "fixdat") that DAT
// managers take to find the rest.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collections/dat_file.h"

namespace tavrel {

class DatTally {
public:
    explicit DatTally(const DatIndex& dats) : dats_(dats) {}

    // One file row of the collection: its FileName and its DAT column.
    void Row(std::string_view fileName, std::string_view datColumn);

    struct Game {
        std::size_t dat = 0;  // index into DatIndex::Dats()
        std::string name;
        std::vector<const DatRom*> roms;
        std::vector<std::string> files;  // the rows found Ok for it, in listed order
    };
    // Every game of the DATs, in DAT order.
    std::vector<Game> Games() const;
    // How many games of each DAT (as DatIndex::Dats()) were found Ok.
    std::vector<std::size_t> FoundGames() const;

private:
    const DatIndex& dats_;
    std::unordered_map<std::string, std::vector<std::string>> found_;  // game name -> files
};

// The name a DAT goes by in reports: its own, or its file's.
std::string DatName(const DatInfo& dat);

// The missing games' roms as a table, one record per rom: the DAT's name,
// the game, the rom's name, size, CRC-32 (8 upper-case hex digits) and SHA-1
// (lower case, "" when the DAT gives none).
inline constexpr std::size_t kMissingColumnCount = 6;
extern const char* const kMissingColumnTitles[kMissingColumnCount];
std::vector<std::vector<std::string>> MissingRomRecords(const DatIndex& dats, const std::vector<DatTally::Game>& games);

// Writes `games` as a Logiqx XML DAT: each with its roms' name, size, crc
// and the md5 and sha1 that the DAT gave.
void WriteFixdat(std::FILE* out, const DatIndex& dats, const std::vector<DatTally::Game>& games);

}  // namespace tavrel
