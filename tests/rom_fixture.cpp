/*
 * Builds synthetic cartridge images for the tests and moves them between the six stored layouts.
 * MakeRom fills everything from 0x200 with a pseudo-random sequence, then fills in romEnd and the
 * checksum when they are left at their defaults, and writes the 256 HeaderBytes at 0x100. Because
 * the header ends below 0x200, the checksum never covers it. EncodeLayout and DecodeLayout share
 * one rule: layouts 2, 4 and 5 carry a 512-byte lead block. For even-sized ROMs (SMD: whole 0x4000
 * blocks), decoding an encoded ROM gives the ROM back. TempDir makes a unique folder under the
 * system temporary path and removes it, with everything in it, when the object is destroyed.
 */
#include "tests/rom_fixture.h"

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tavrel::testing {
namespace {

// Truncates longer text and pads shorter text with spaces, so "J" in a 16-byte field becomes 'J'
// and 15 spaces; offset plus width must lie inside `out`.
void PutText(Bytes& out, std::size_t offset, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// Most significant byte first: i = 0 shifts by 24, so 0x00FF0000 is written as 00 FF 00 00.
void Put32(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

// Offsets are relative to the header's own start; MakeRom places the result at ROM offset 0x100.
Bytes HeaderBytes(const HeaderFields& f) {
    Bytes h(256, 0);
    PutText(h, 0x00, f.systemType, 16);
    PutText(h, 0x10, f.copyright, 16);
    PutText(h, 0x20, f.domesticTitle, 48);
    PutText(h, 0x50, f.overseasTitle, 48);
    PutText(h, 0x80, f.productType, 2);
    h[0x82] = ' ';
    PutText(h, 0x83, f.productCode, 11);
    // The -1 "compute it" marker turns into 0 here, since only MakeRom computes sums. The value is
    // stored high byte first, so 0x1234 puts 0x12 at 0x8E and 0x34 at 0x8F.
    const int checksum = f.checksum < 0 ? 0 : f.checksum;
    h[0x8E] = static_cast<std::uint8_t>(checksum >> 8);
    h[0x8F] = static_cast<std::uint8_t>(checksum);
    PutText(h, 0x90, f.ioSupport, 16);
    Put32(h, 0xA0, f.romStart);
    Put32(h, 0xA4, f.romEnd);
    Put32(h, 0xA8, f.ramStart);
    Put32(h, 0xAC, f.ramEnd);
    PutText(h, 0xB0, f.sramTag, 2);
    h[0xB2] = f.sramCode1;
    h[0xB3] = f.sramCode2;
    Put32(h, 0xB4, f.sramStart);
    Put32(h, 0xB8, f.sramEnd);
    PutText(h, 0xBC, f.modemInfo, 12);
    PutText(h, 0xC8, f.memo, 40);
    PutText(h, 0xF0, f.regions, 16);
    return h;
}

// Adds big-endian 16-bit words from 0x200 up to `end`, which must not exceed rom.size(). An odd
// last byte counts as a high byte, so bytes 12 34 56 with end = 0x203 add 0x1234 + 0x5600. An end
// at or below 0x200 gives 0. Wrapping of the 32-bit sum cannot change the low 16 bits that are
// kept.
std::uint16_t RomWordSum(const Bytes& rom, std::size_t end) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0x200; i < end; i += 2) {
        sum += rom[i] * 256u + (i + 1 < end ? rom[i + 1] : 0u);
    }
    return static_cast<std::uint16_t>(sum);
}

Bytes MakeRom(std::size_t size, HeaderFields fields, std::uint32_t seed) {
    Bytes rom(size, 0);
    // The seed is mixed into the start state, so each seed gives a different byte sequence; each
    // byte is the top 8 bits of a linear congruential step.
    std::uint32_t state = seed * 2654435761u + 1;
    // Bytes below 0x200 stay zero apart from the header written later.
    for (std::size_t i = 0x200; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        rom[i] = static_cast<std::uint8_t>(state >> 24);
    }
    // The default of 0 becomes size - 1, so a 0x20000-byte ROM claims an end of 0x1FFFF.
    if (fields.romEnd == 0) fields.romEnd = static_cast<std::uint32_t>(size - 1);
    // The sum is taken before the header is copied in; this is only sound because the header lies
    // below 0x200.
    if (fields.checksum < 0) fields.checksum = RomWordSum(rom, size);
    const Bytes header = HeaderBytes(fields);
    // The copy is clamped to the ROM: a 0x180-byte ROM gets the first 0x80 header bytes, and one
    // of 0x100 bytes or less gets none.
    std::memcpy(rom.data() + 0x100, header.data(), std::min<std::size_t>(256, size > 0x100 ? size - 0x100 : 0));
    return rom;
}

Bytes EncodeLayout(const Bytes& rom, int layout, std::uint8_t filler) {
    const bool added = layout == 2 || layout == 4 || layout == 5;
    const std::size_t base = added ? 512 : 0;
    // Every byte starts as `filler`, but each layout's case overwrites all of `data`, so only the
    // 512-byte lead block keeps it.
    Bytes out(base + rom.size(), filler);
    std::uint8_t* data = out.data() + base;
    switch (layout) {
        case 1:
        case 4:
            std::copy(rom.begin(), rom.end(), data);
            break;
        case 2:
        case 6:
            // Each 0x4000 block holds the odd ROM bytes in its first 0x2000 bytes and the even
            // ones in its second, so rom[1] lands at data[0] and rom[0] at data[0x2000].
            if (rom.size() % 0x4000 != 0) throw std::invalid_argument("SMD needs whole blocks");
            for (std::size_t b = 0; b < rom.size(); b += 0x4000) {
                for (std::size_t k = 0; k < 0x2000; ++k) {
                    data[b + k] = rom[b + 2 * k + 1];
                    data[b + 0x2000 + k] = rom[b + 2 * k];
                }
            }
            break;
        case 3:
        case 5: {
            // Odd ROM bytes first, then even ones.
            std::size_t i = 0;
            // With an odd ROM size the odd-byte half is one byte shorter; i ends at rom.size()
            // either way.
            for (std::size_t k = 1; k < rom.size(); k += 2) data[i++] = rom[k];
            for (std::size_t k = 0; k < rom.size(); k += 2) data[i++] = rom[k];
            break;
        }
        default:
            throw std::invalid_argument("unknown layout");
    }
    return out;
}

// Reverses EncodeLayout; a file shorter than its layout's lead block gives an empty ROM.
Bytes DecodeLayout(const Bytes& file, int layout) {
    const bool added = layout == 2 || layout == 4 || layout == 5;
    const std::size_t base = added ? 512 : 0;
    if (file.size() < base) return {};
    const Bytes data(file.begin() + static_cast<std::ptrdiff_t>(base), file.end());
    Bytes rom;
    switch (layout) {
        case 1:
        case 4:
            return data;
        case 2:
        case 6:
            // Bytes past the last whole block are dropped: 0x4001 data bytes decode to 0x4000.
            rom.resize(data.size() / 0x4000 * 0x4000);
            for (std::size_t b = 0; b < rom.size(); b += 0x4000) {
                for (std::size_t k = 0; k < 0x2000; ++k) {
                    rom[b + 2 * k + 1] = data[b + k];
                    rom[b + 2 * k] = data[b + 0x2000 + k];
                }
            }
            return rom;
        case 3:
        case 5: {
            // An odd data length loses its last byte: 7 bytes give half = 3, and a 6-byte ROM
            // built from data[0..2] and data[3..5].
            const std::size_t half = data.size() / 2;
            rom.resize(2 * half);
            for (std::size_t k = 0; k < half; ++k) {
                rom[2 * k + 1] = data[k];
                rom[2 * k] = data[half + k];
            }
            return rom;
        }
        default:
            throw std::invalid_argument("unknown layout");
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder; on failure
    // the constructor throws, so no TempDir exists without a folder.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Every error goes into `ec` and is ignored, so the destructor never throws; the walk stops at the
// first error.
TempDir::~TempDir() {
    std::error_code ec;
    // Give back write permission first, so read-only folders can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Symbolic links to folders are skipped, so permissions outside the temporary folder are
        // left alone.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    // The root is handled on its own because the iterator visits only the entries below it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// `name` may name a subfolder made with MakeFolder. An existing file is replaced. The stream state
// is checked after writing, so a failed open throws as well.
std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

// Intermediate folders are created and an existing folder is not an error; failures throw from
// create_directories.
std::string TempDir::MakeFolder(const std::string& name) const {
    const std::filesystem::path folder = path_ / name;
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string SourceFolder() { return TAVREL_SOURCE_DIR; }

std::string RealRomFolder() {
    const std::filesystem::path folder = std::filesystem::path(TAVREL_SOURCE_DIR) / ".." / "shared" / "roms";
    std::error_code ec;
    // A missing or unreadable folder gives "" rather than an error; the path is normalised so the
    // ".." does not show.
    return std::filesystem::is_directory(folder, ec) ? folder.lexically_normal().string() : std::string();
}

// Two lower-case digits per byte, written with their terminating zero into the 3-byte buffer:
// {0x0A, 0xFF} gives "0aff".
std::string Hex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

}  // namespace tavrel::testing
