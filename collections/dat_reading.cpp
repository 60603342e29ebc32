/*
 * Turns the texts a DAT gives for a rom into numbers, and gathers the faults of the games left
 * out. ParseHex and ParseCNumber share one table of digit values, in which a byte that is no
 * hexadecimal digit reads as 0xFF and so fails every base check. MakeRom builds a DatRom from its
 * size, crc and sha1 texts using ParseSize and ParseHex, and gives a Phrase as the reason for the
 * first bad one. AddFault files each fault in a group for its reason and blocking flag, and keeps
 * the number of groups and the lines each one holds bounded.
 */
#include "collections/dat_reading.h"

#include <algorithm>
#include <array>

namespace tavrel {

namespace {

// The value of each hexadecimal digit, 0xFF for other bytes.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
    // Bytes other than 0-9, a-f and A-F keep 0xFF, which is above every base used here.
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<std::uint8_t>(10 + i);
        table['A' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return table;
}();

}  // namespace

bool ParseHex(std::string_view text, std::uint8_t* out, std::size_t bytes) {
    // The "0x" prefix is dropped only when the rest has exactly two digits per byte: for 4 bytes,
    // "0x1a2b3c4d" (10 characters) becomes "1a2b3c4d".
    if (text.size() == bytes * 2 + 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() != bytes * 2) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Digits are read in pairs, high nibble first: "1a" gives 1 << 4 | 10 = 26.
        const std::uint8_t high = kHexValue[static_cast<unsigned char>(text[i * 2])];
        const std::uint8_t low = kHexValue[static_cast<unsigned char>(text[i * 2 + 1])];
        if ((high | low) == 0xFF || high > 15 || low > 15) return false;
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

bool ParseCNumber(std::string_view text, std::uint64_t* value) {
    unsigned base = 10;
    std::size_t most = 19;  // digits that cannot overflow 64 bits
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
        most = 16;
    } else if (text.size() > 1 && text[0] == '0') {
        text.remove_prefix(1);
        base = 8;
        most = 21;
    }
    // The limits keep the loop below from overflowing. 16 hex digits fill 64 bits exactly, 21
    // octal digits reach at most 2^63 - 1, and 19 decimal digits stay under 10^19, which is below
    // 2^64.
    if (text.empty() || text.size() > most) return false;
    std::uint64_t number = 0;
    for (char c : text) {
        const unsigned digit = kHexValue[static_cast<unsigned char>(c)];
        // Through the shared table, 'a' to 'f' fail in base 10 or 8, and '8' and '9' fail in base
        // 8.
        if (digit >= base) return false;
        number = number * base + digit;
    }
    *value = number;
    return true;
}

namespace {

// A rom's size: decimal, or hexadecimal after "0x". A leading 0 is no sign
// of octal here: Logiqx and clrmamepro DATs write decimal.
bool ParseSize(std::string_view text, std::uint64_t* size) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseCNumber(text, size);
    // 19 decimal digits cannot overflow 64 bits. An empty size fails here, and MakeRom reports
    // that as "rom without a size".
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *size = value;
    return true;
}

}  // namespace

bool MakeRom(std::string_view size, std::string_view crc, std::string_view sha1, DatRom* rom, Phrase* reason) {
    // A size may be missing only when both a crc and a sha1 are given. With size "", crc
    // "1a2b3c4d" and a full sha1, sizeKnown is false and size is not touched. With size "" and no
    // sha1, sizeKnown stays true and ParseSize fails.
    rom->sizeKnown = !size.empty() || crc.empty() || sha1.empty();
    if (rom->sizeKnown && !ParseSize(size, &rom->size)) {
        *reason = size.empty() ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "rom without a size"))
                               : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bad size \"%1\""), {std::string(size)});
        return false;
    }
    std::uint8_t crcBytes[4];
    rom->hasCrc = !crc.empty();
    if (rom->hasCrc && !ParseHex(crc, crcBytes, 4)) {
        *reason = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bad crc \"%1\""), {std::string(crc)});
        return false;
    }
    if (rom->hasCrc) {
        // The crc text is read big-endian: "1a2b3c4d" becomes 0x1A2B3C4D.
        rom->crc32 = (std::uint32_t{crcBytes[0]} << 24) | (std::uint32_t{crcBytes[1]} << 16) |
                     (std::uint32_t{crcBytes[2]} << 8) | crcBytes[3];
    }
    if (!sha1.empty()) {
        Sha1 value{};
        // rom->sha1 is set only after every byte parses, so a bad sha1 leaves it as it was.
        if (!ParseHex(sha1, value.data(), value.size())) {
            *reason = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bad sha1 \"%1\""), {std::string(sha1)});
            return false;
        }
        rom->sha1 = value;
    }
    return true;
}

void ParsedDat::AddFault(std::string reason, Phrase line, bool blocking) {
    // A reason is only told apart from others: its start does that.
    if (reason.size() > 256) reason.resize(256);
    auto group = std::find_if(faults.begin(), faults.end(),
                              [&](const FaultGroup& g) { return g.reason == reason && g.blocking == blocking; });
    // Past the reasons told apart, the games of any other reason are
    // counted together.
    const bool others = group == faults.end() && faults.size() >= kMostFaultReasons;
    if (others) {
        // There is one others group per blocking flag, made the first time it is needed.
        group = std::find_if(faults.begin(), faults.end(), [&](const FaultGroup& g) { return g.others && g.blocking == blocking; });
    }
    if (group == faults.end()) {
        // A new group goes at the end, which keeps the order in which reasons were first met. An
        // others group gets an empty reason, and its count starts at 0 and is raised below.
        group = faults.insert(faults.end(), FaultGroup{others ? std::string() : std::move(reason), blocking, 0, {}, others});
    }
    ++group->count;
    // Every fault is counted, but each group keeps only its first kFaultLinesKept lines.
    if (group->lines.size() < kFaultLinesKept) group->lines.push_back(std::move(line));
}

// Gives the prefix of fault lines: Where("a.dat", 12) gives "a.dat:12: ".
std::string Where(const std::string& name, std::size_t line) { return name + ":" + std::to_string(line) + ": "; }

}  // namespace tavrel
