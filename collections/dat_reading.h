// What the DAT readers share: a rom's fields as a DAT writes them, one DAT
// as read, and how a game's roms are taken or left out for a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/phrase.h"
#include "collections/dat_index.h"

namespace tavrel {

// Reads `bytes` bytes written as hexadecimal digits ("0x" allowed before).
bool ParseHex(std::string_view text, std::uint8_t* out, std::size_t bytes);
// A number as C writes it, as MAME reads a software list's offsets and
// sizes: hexadecimal after "0x", octal after a leading 0, else decimal.
bool ParseCNumber(std::string_view text, std::uint64_t* value);
// Fills a rom's numbers from its size (decimal, or hexadecimal after
// "0x"), crc and sha1 texts; false with a
// reason when one is bad, or the size is missing without both a crc and a
// sha1 to match it by. No crc is a rom without one (hasCrc false); no size
// with both, a rom of any size (sizeKnown false).
bool MakeRom(std::string_view size, std::string_view crc, std::string_view sha1, DatRom* rom, Phrase* reason);
// "FILE:LINE: ".
std::string Where(const std::string& name, std::size_t line);
// "FILE:LINE: reason", and "FILE: reason".
inline Phrase At(const std::string& name, std::size_t line, Phrase reason) {
    return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1%2"), {Where(name, line), std::move(reason)});
}
inline Phrase In(const std::string& name, Phrase reason) {
    return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1: %2"), {name, std::move(reason)});
}
// "FILE: not a DAT file".
inline Phrase NotADat(const std::string& name) {
    return In(name, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not a DAT file")));
}

// What one DAT gives: its roms (their texts in its own pool), its own name
// and version, and the games left out, each with its reason.
struct ParsedDat {
    std::vector<DatRom> roms;
    std::vector<std::pair<std::uint32_t, std::string_view>> serials;  // (rom, serial)
    StringPool pool;
    DatInfo info;
    std::size_t gamesSeen = 0;  // every game, taken or not
    // The games left out, by reason: how many, and the first few of them
    // as lines ("FILE:LINE: bad crc "123" (game "A" left out)"). A list of
    // millions of faulty lines costs no more than one of a few.
    struct FaultGroup {
        std::string reason;    // what kind of fault: "bad crc", "rom without a size"
        bool blocking = true;  // a fault of the DAT; not so a game that cannot be matched
        std::size_t count = 0;
        std::vector<Phrase> lines;  // the first kFaultLinesKept
        bool others = false;        // the games of every reason past kMostFaultReasons
    };
    std::vector<FaultGroup> faults;  // in the order each reason was first met
    void AddFault(std::string reason, Phrase line, bool blocking = true);
    // The games of a software list matched as boards of chips (roms by
    // index into `roms`).
    std::vector<ChipGame> chipGames;
    // The short names of a software list's games: (first rom, name).
    std::vector<std::pair<std::uint32_t, std::string_view>> setNames;
    // The short name of a software list ("megadriv"): each list of a file
    // of several is a DAT of its own, named "FILE#megadriv".
    std::string listName;
};

// A rom's fields as the DAT writes them, and the line it starts on.
struct RomFields {
    std::string_view name, size, crc, sha1, md5;
    std::size_t line = 0;
    bool baddump = false;
    bool nodump = false;  // never dumped, whatever its crc says
    std::string_view serial;
};

// The games left out named for each reason of a DAT (the rest counted), and
// the most reasons told apart: past them games are counted together.
inline constexpr std::size_t kFaultLinesKept = 1000;
inline constexpr std::size_t kMostFaultReasons = 64;

// The most roms one game may have: a game of more is left out (the largest
// machines have a few thousand), so that memory stays bounded.
inline constexpr std::size_t kMostRomsInAGame = 65536;

// Takes one game's roms, or none with a warning when one of them is faulty.
// A rom without any checksum is no fault: it was never dumped.
// Leaves a game out for a fault at `line`: what kind of fault is what
// `reason` says before a quoted text.
inline void LeaveGameOut(const std::string& file, std::string_view game, std::size_t line, const Phrase& reason,
                         ParsedDat* dat) {
    const std::string kind = reason.English();
    dat->AddFault(kind.substr(0, kind.find(" \"")),
                  Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1%2 (game \"%3\" left out)"),
                             {Where(file, line), reason, std::string(game)}));
    ++dat->info.faultyGames;
}

// The text of that fault for a game of too many roms.
inline Phrase TooManyRoms() {
    return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "more than %1 roms"), {std::to_string(kMostRomsInAGame)});
}

inline void TakeGame(const std::string& file, std::string_view game, std::string_view gameSerial,
                     const std::vector<RomFields>& fields, ParsedDat* dat) {
    const std::size_t first = dat->roms.size();
    ++dat->gamesSeen;
    const auto fault = [&](const RomFields& f, const Phrase& reason) {
        LeaveGameOut(file, game, f.line, reason, dat);
        dat->roms.resize(first);
        while (!dat->serials.empty() && dat->serials.back().first >= first) dat->serials.pop_back();
    };
    std::string_view keptGame;
    if (fields.size() > kMostRomsInAGame) return fault(fields[kMostRomsInAGame], TooManyRoms());
    for (const RomFields& f : fields) {
        if (f.nodump || (f.crc.empty() && f.sha1.empty() && f.md5.empty())) {
            ++dat->info.withoutCrc;
            continue;
        }
        DatRom rom;
        Phrase reason;
        if (!MakeRom(f.size, f.crc, f.sha1, &rom, &reason)) return fault(f, reason);
        if (!f.md5.empty()) {
            std::array<std::uint8_t, 16> md5{};
            if (!ParseHex(f.md5, md5.data(), md5.size())) {
                return fault(f, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bad md5 \"%1\""), {std::string(f.md5)}));
            }
            rom.md5 = md5;
        }
        if (keptGame.data() == nullptr) keptGame = dat->pool.Keep(game);
        rom.game = keptGame;
        rom.gameIndex = static_cast<std::uint32_t>(dat->info.games);
        rom.name = dat->pool.Keep(f.name);
        const std::string_view serial = f.serial.empty() ? gameSerial : f.serial;
        if (!serial.empty()) dat->serials.emplace_back(static_cast<std::uint32_t>(dat->roms.size()), dat->pool.Keep(serial));
        rom.baddump = f.baddump;
        dat->roms.push_back(rom);
    }
    if (dat->roms.size() == first) return;
    ++dat->info.games;
    dat->info.roms += dat->roms.size() - first;
}

// The readers of each format, into `dat`; false with `error` ("FILE:LINE:
// reason") when the text cannot be read as a DAT of that format at all.
// Both take UTF-8 text.
// The XML reader gives a file of several software lists (<softwarelists>)
// as one DAT for each, in `lists` (where `lists` is not null).
bool ParseXmlDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error,
                 std::vector<ParsedDat>* lists = nullptr);
bool ParseClrMameProDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error);
bool ParseSmdbDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error);
// True when the text's first line is a line of an SMDB hash list.
bool LooksLikeSmdb(std::string_view text);

}  // namespace tavrel
