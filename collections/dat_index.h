// Lists of known good dumps (DAT files): each game's roms with their size,
// CRC-32 and, where given, SHA-1 and MD5. Four formats are read: Logiqx XML
// (and MAME's <mame> lists), MAME's software lists, the clrmamepro text
// format and SMDB hash lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/phrase.h"
#include "collections/chip_layout.h"

namespace tavrel {

class ReadOnlyFile;

using Sha1 = std::array<std::uint8_t, 20>;
using Md5 = std::array<std::uint8_t, 16>;

// Texts kept for the life of an index, in blocks that never move: a rom
// holds views of them, and a game's name is kept once for all its roms.
class StringPool {
public:
    std::string_view Keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

struct DatRom {
    std::string_view game;  // views of the index's string pool
    std::string_view name;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t dat = 0;    // its DAT, an index into DatIndex::Dats()
    std::uint32_t gameIndex = 0;  // its game within its DAT, from 0: namesakes are two games
    std::optional<Sha1> sha1;
    std::optional<Md5> md5;
    bool baddump = false;     // the DAT marks the dump as known bad
    bool hasCrc = true;       // false for a rom the DAT gives only a SHA-1 or MD5 for
    bool chip = false;        // one chip of a ChipGame: never an image by itself
    bool sizeKnown = true;    // false for a rom given a CRC-32 and SHA-1 but no size (size 0)
};

// A game of a software list whose image is its roms laid out as the chips
// of its board (DatIndex::ChipGamesOfSize): matched only as a whole image.
struct ChipGame {
    std::uint64_t size = 0;      // of the whole image
    std::uint32_t firstRom = 0;  // its roms, one for each place, from here in DatIndex::Roms()
    std::vector<ChipPlace> places;
};

// One loaded DAT: its own name and version (from its header, where it has
// one) and what was taken from it.
struct DatInfo {
    std::string file;
    std::string name;
    std::string version;
    std::size_t games = 0;        // games with at least one rom taken
    std::size_t roms = 0;         // roms taken
    std::size_t withoutCrc = 0;   // roms left out for want of any checksum, or marked nodump (no dumps)
    std::size_t faultyGames = 0;  // games left out for a fault
    std::size_t unmatchableGames = 0;  // games of a software list whose chips cannot be rebuilt
    std::uint64_t fingerprint = 0;  // of its roms' sizes and CRC-32s, whatever their order
};

// Every rom of every loaded DAT, in load order, looked up by size and CRC-32
// and by serial through sorted arrays. Made by ParseDat and LoadDat; read
// by any number of threads once made.
class DatIndex {
public:
    DatIndex() = default;
    DatIndex(DatIndex&&) = default;
    DatIndex& operator=(DatIndex&&) = default;
    DatIndex(const DatIndex&) = delete;
    DatIndex& operator=(const DatIndex&) = delete;

    const std::vector<DatInfo>& Dats() const { return dats_; }
    // The name a DAT goes by in reports and messages: "name (version)", or
    // its file's name where it has none or another DAT goes by the same.
    std::string DisplayName(std::size_t dat) const;
    // DATs not taken for being one already taken: the same roms (one DAT in
    // two formats, or twice, whatever its header says). Two DATs that share
    // a name and version but not their roms are both taken.
    struct LeftOut {
        std::string file;
        std::size_t sameAs = 0;  // index into Dats()
    };
    const std::vector<LeftOut>& LeftOutDats() const { return leftOut_; }
    // Every rom, in load order (DAT order within each DAT).
    const std::vector<DatRom>& Roms() const { return roms_; }
    bool Empty() const { return roms_.empty(); }
    std::size_t Size() const { return roms_.size(); }

    // The roms with this size (or none given) and CRC-32, first in DAT
    // order first.
    std::vector<const DatRom*> Candidates(std::uint64_t size, std::uint32_t crc32) const;
    // Those, and the roms of this size that the DATs give no CRC-32 for
    // (only a SHA-1 or an MD5, which are then to be checked), in DAT order.
    std::vector<const DatRom*> WholeCandidates(std::uint64_t size, std::uint32_t crc32) const;
    // The games of software lists whose whole image has this size, DAT order.
    std::vector<const ChipGame*> ChipGamesOfSize(std::uint64_t size) const;
    // Every size of a rom with a CRC-32 that the DATs know, smallest first.
    const std::set<std::uint64_t>& DistinctSizes() const { return sizes_; }
    // The roms whose serial is `code`, both compared as SerialKey gives
    // them (any revision of a title matches any other), DAT order.
    std::vector<const DatRom*> WithSerial(std::string_view code) const;
    // The product code(s) the DAT gives for a rom (its own or its game's),
    // as the DAT writes them; "" for none. Few roms have one, so they are
    // kept apart.
    std::string_view Serial(const DatRom& rom) const;
    // The short name of the software (of a software list) whose first rom
    // is `rom` ("sonic"): the name MAME keeps its set under; "" for none.
    std::string_view SetName(const DatRom& rom) const;

    // Loading: one DAT's roms (their texts in `pool`, which the index then
    // keeps), the serials of some of them (by index into `roms`) and what
    // the DAT is. False, with the DAT named in LeftOutDats(), when it is one
    // already taken.
    // The look-ups are sorted unless `sortNow` is false: then SortLookups()
    // must be called before the index is read (once after many DATs).
    bool AddDat(DatInfo info, std::vector<DatRom> roms, std::vector<std::pair<std::uint32_t, std::string_view>> serials,
                StringPool pool, std::vector<ChipGame> chipGames = {}, bool sortNow = true,
                std::vector<std::pair<std::uint32_t, std::string_view>> setNames = {});
    void SortLookups();
    // Takes the DATs that `source` gave `other` (the file itself, or each
    // DAT of the archive it is) as they were read, without reading them
    // again: their roms copied, their texts shared with `other`. The
    // look-ups are left for SortLookups(). Returns how many were taken.
    std::size_t AddDatsOf(const DatIndex& other, std::string_view source);
    // Whether any DAT of `source` was left out as one already taken.
    bool LeftOutAny(std::string_view source) const;

    // How far the index reaches, and the index taken back to that: the DATs
    // added since then removed (a file of several DATs read out of memory
    // half way). Sorted again if it was.
    struct Extent {
        std::size_t roms, dats, leftOut, byCrc, withoutCrc, serials, bySerial, setNames, chipGames;
    };
    Extent Now() const;
    void RollBack(const Extent& extent);

private:
    bool Take(DatInfo info, std::vector<DatRom> roms, std::vector<std::pair<std::uint32_t, std::string_view>> serials,
              std::shared_ptr<const StringPool> pool, std::vector<ChipGame> chipGames, bool sortNow,
              std::vector<std::pair<std::uint32_t, std::string_view>> setNames);
    // Adds a DAT not yet in the index; out of memory, it throws and leaves
    // part of it behind, which RollBack() takes back.
    void AppendDat(DatInfo info, std::vector<DatRom> roms, std::vector<std::pair<std::uint32_t, std::string_view>> serials,
                   std::shared_ptr<const StringPool> pool, std::vector<ChipGame> chipGames,
                   std::vector<std::pair<std::uint32_t, std::string_view>> setNames);
    // What tells one DAT's roms from another's, whatever their order: each
    // rom's size and CRC-32 (its SHA-1 or MD5 where it has no CRC-32).
    static std::uint64_t Fingerprint(const std::vector<DatRom>& roms);
    // Whether `roms` are those of `dat` again, no SHA-1 or MD5 that both
    // give differing; if so, `dat` takes the digests only `roms` give.
    bool SameDat(std::size_t dat, const std::vector<DatRom>& roms);

    std::vector<DatRom> roms_;
    std::vector<DatInfo> dats_;
    std::vector<LeftOut> leftOut_;
    std::vector<std::uint32_t> firstRoms_;  // each DAT's first rom: its roms are Roms()[first, next DAT's first)
    std::vector<std::shared_ptr<const StringPool>> pools_;  // each DAT's texts, shared with indexes that took it
    std::vector<StringPool> normalPools_;                   // the serials as compared
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byCrc_;        // (CRC-32, rom), sorted
    std::vector<std::pair<std::uint64_t, std::uint32_t>> withoutCrc_;   // (size, rom), sorted
    std::vector<ChipGame> chipGames_;                                    // by size, then DAT order
    std::unordered_multimap<std::uint64_t, std::size_t> byFingerprint_;  // DatInfo::fingerprint, dat
    std::vector<std::string> displayNames_;
    std::vector<std::pair<std::string_view, std::uint32_t>> bySerial_;  // (normal serial, rom), sorted
    std::vector<std::pair<std::uint32_t, std::string_view>> serials_;   // (rom, serial as given), sorted
    std::vector<std::pair<std::uint32_t, std::string_view>> setNames_;  // (a game's first rom, short name), sorted
    std::set<std::uint64_t> sizes_;
};

// The most serials one rom gives that are looked up ("T-12345, T-12345-50,
// ..."): a list of millions costs no more than a few.
inline constexpr std::size_t kMostSerialsOfARom = 16;

// A product code as it is shown: without spaces, upper case.
std::string NormalSerial(std::string_view code);
// A product code as serials are compared: normal, and without its "-NN"
// revision ("T-48073 -01" -> "T-48073").
std::string SerialKey(std::string_view code);

// True for the names of DAT files: .dat and .xml (any letter case).
bool IsDatName(std::string_view name);
// The DAT files of a folder (regular files with those names, and .txt files
// that are SMDB hash lists by their content), in byte order of their names;
// none when the folder cannot be read. Fixdats Tavrel wrote there are passed
// over (and named in `fixdats`): the games a collection lacks are no DAT to
// verify it by. A .dat or .xml that is no file to read (a FIFO, a device, a
// link to nothing or one that loops) is named in `passedOver`, with why.
std::vector<std::string> DatFilesIn(const std::string& folder, std::vector<std::string>* fixdats = nullptr,
                                    std::vector<std::pair<std::string, std::string>>* passedOver = nullptr);
// True for a fixdat that Tavrel wrote: its header says so.
bool IsTavrelFixdat(const std::string& path);

// What reading DATs has to say besides an error that refuses one.
struct DatNotes {
    // Once for each DAT and reason: games left out for a fault ("FILE:LINE:
    // reason (game "G" left out)", then ", and N more games left out for the
    // same reason"), DATs of an archive not read.
    std::vector<std::string> faults;
    // The same with every game left out for a fault, a line each.
    std::vector<std::string> everyFault;
    // Once for each DAT and reason: games of a software list that cannot be
    // matched (chips loaded in a way that cannot be rebuilt); no fault of
    // the DAT.
    std::vector<std::string> unmatchable;
};

// The same as phrases, for a reader in another language than English.
struct DatSaid {
    std::vector<Phrase> faults;
    std::vector<Phrase> everyFault;
    std::vector<Phrase> unmatchable;
    DatNotes English() const;
};

// Loads a DAT into `index`, as publishers write them: Logiqx XML, MAME's
// <mame><machine> lists and software lists, or the clrmamepro text format.
// Its text decoded to UTF-8 (DecodeDatText), a rom without any checksum or
// marked nodump (a rom never dumped) left out and counted, a rom with only
// a SHA-1 or an MD5 matched by it, hexadecimal may be written "0x...", and a
// fault inside one game leaves that game out (DatNotes). An archive (a zip,
// a 7z) gives every .dat and .xml file inside it, each named
// "ARCHIVE#MEMBER". A file that cannot be read as a DAT at all, or that has
// no game to verify with, is refused: nothing is then added and `error`
// says why, "FILE:LINE: reason". A DAT that is one already in the index is
// not added again, and is named in DatIndex::LeftOutDats().
bool LoadDat(const std::string& path, DatIndex& index, std::string* error, DatNotes* notes = nullptr);
// The same from a file already open (or bytes in memory), named `path`.
bool LoadDat(const ReadOnlyFile& file, const std::string& path, DatIndex& index, std::string* error,
             DatNotes* notes = nullptr);
// The same from text already read; `name` names it in messages.
bool ParseDat(const std::string& text, const std::string& name, DatIndex& index, std::string* error,
              DatNotes* notes = nullptr);
// The same with what is said as phrases.
bool LoadDat(const std::string& path, DatIndex& index, Phrase* error, DatSaid* said);

}  // namespace tavrel
