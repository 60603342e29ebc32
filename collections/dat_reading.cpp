#include "collections/dat_reading.h"

#include <array>

namespace tavrel {

namespace {

// The value of each hexadecimal digit, 0xFF for other bytes.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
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
    if (text.size() == bytes * 2 + 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() != bytes * 2) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t high = kHexValue[static_cast<unsigned char>(text[i * 2])];
        const std::uint8_t low = kHexValue[static_cast<unsigned char>(text[i * 2 + 1])];
        if ((high | low) == 0xFF || high > 15 || low > 15) return false;
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

namespace {

bool ParseSize(std::string_view text, std::uint64_t* size) {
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
        rom->crc32 = (std::uint32_t{crcBytes[0]} << 24) | (std::uint32_t{crcBytes[1]} << 16) |
                     (std::uint32_t{crcBytes[2]} << 8) | crcBytes[3];
    }
    if (!sha1.empty()) {
        Sha1 value{};
        if (!ParseHex(sha1, value.data(), value.size())) {
            *reason = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "bad sha1 \"%1\""), {std::string(sha1)});
            return false;
        }
        rom->sha1 = value;
    }
    return true;
}

std::string Where(const std::string& name, std::size_t line) { return name + ":" + std::to_string(line) + ": "; }

}  // namespace tavrel
