// Lists of known good dumps (DAT files): each game's roms with their size,
// CRC-32 and, where given, SHA-1. Two formats are in use: Logiqx XML and the
// clrmamepro text format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel {

using Sha1 = std::array<std::uint8_t, 20>;

struct DatRom {
    std::string game;
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    std::optional<Sha1> sha1;
};

// Every rom of every loaded DAT, in load order, looked up by size and CRC-32.
class DatIndex {
public:
    void Add(DatRom rom);
    bool Empty() const { return roms_.empty(); }
    std::size_t Size() const { return roms_.size(); }

    // The roms with this size and CRC-32, first in DAT order first.
    std::vector<const DatRom*> Candidates(std::uint64_t size, std::uint32_t crc32) const;

private:
    std::vector<DatRom> roms_;
    std::unordered_multimap<std::uint64_t, std::size_t> bySizeAndCrc_;
};

// True for the names of DAT files: .dat and .xml (any letter case).
bool IsDatName(std::string_view name);

// Loads a DAT in either format into `index`. On a fault nothing is added
// and `error` says where: "FILE:LINE: reason".
bool LoadDat(const std::string& path, DatIndex& index, std::string* error);
// The same from text already read; `name` names it in errors.
bool ParseDat(const std::string& text, const std::string& name, DatIndex& index, std::string* error);

}  // namespace tavrel
