// Test fixtures: a cartridge image writer for every layout, and temporary folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::testing {

using Bytes = std::vector<std::uint8_t>;

// Header fields as texts, padded with spaces to their width; numbers as
// 32-bit big-endian values.
struct HeaderFields {
    std::string systemType = "SEGA MEGA DRIVE";
    std::string copyright = "(C)SEGA 1991.APR";
    std::string domesticTitle = "TEST CARTRIDGE";
    std::string overseasTitle = "TEST CARTRIDGE";
    std::string productType = "GM";
    std::string productCode = "00001009-00";
    std::string ioSupport = "J";
    std::uint32_t romStart = 0;
    std::uint32_t romEnd = 0;  // 0: the ROM's size minus one
    std::uint32_t ramStart = 0x00FF0000;
    std::uint32_t ramEnd = 0x00FFFFFF;
    std::string sramTag = "  ";
    std::uint8_t sramCode1 = 0x20;
    std::uint8_t sramCode2 = 0x20;
    std::uint32_t sramStart = 0x20202020;
    std::uint32_t sramEnd = 0x20202020;
    std::string modemInfo = "";
    std::string memo = "";
    std::string regions = "JUE";
    // -1: the checksum that the ROM's data gives.
    int checksum = -1;
};

// The 256 header bytes for the fields.
Bytes HeaderBytes(const HeaderFields& fields);

// A ROM of `size` bytes: a 0x100-byte vector area, the header, then data from
// a fixed pseudo-random sequence (seeded by `seed`).
Bytes MakeRom(std::size_t size, HeaderFields fields = {}, std::uint32_t seed = 1);

// The word sum of ROM bytes 0x200 to the end (an odd last byte as a high byte).
std::uint16_t RomWordSum(const Bytes& rom, std::size_t end);

// The file bytes of a ROM stored in a layout (1 to 6). SMD layouts need a ROM
// size that is a multiple of 0x4000. The 512-byte header, where there is one,
// is filled with `filler`.
Bytes EncodeLayout(const Bytes& rom, int layout, std::uint8_t filler = 0);

// The ROM a file in `layout` holds, the other way round: the copier header
// dropped, SMD blocks (whole ones) and MD halves (all of both) put back in
// byte order.
Bytes DecodeLayout(const Bytes& file, int layout);

// Bytes as lower-case hex digits, as DATs write SHA-1s.
std::string Hex(const unsigned char* bytes, std::size_t count);

// A folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string Write(const std::string& name, const Bytes& bytes) const;
    std::string MakeFolder(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The folder of real homebrew images beside the project, or "" when absent.
std::string RealRomFolder();
// The project's own folder (its res/ and docs/).
std::string SourceFolder();

}  // namespace tavrel::testing
