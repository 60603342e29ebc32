// Whole-file digests: CRC-16/MCRF4XX and CRC-32 (ISO-HDLC, as in zip and PNG).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tavrel {

class ReadOnlyFile;

namespace detail {
template <typename T>
constexpr std::array<T, 256> MakeReflectedTable(T polynomial) {
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T value = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? static_cast<T>((value >> 1) ^ polynomial) : static_cast<T>(value >> 1);
        }
        table[i] = value;
    }
    return table;
}
}  // namespace detail

inline constexpr std::array<std::uint16_t, 256> Crc16Table = detail::MakeReflectedTable<std::uint16_t>(0x8408);
inline constexpr std::array<std::uint32_t, 256> Crc32Table = detail::MakeReflectedTable<std::uint32_t>(0xEDB88320u);

static_assert(Crc16Table[1] == 0x1189 && Crc16Table[128] == 0x8408 && Crc16Table[255] == 0x0F78);
static_assert(Crc32Table[1] == 0x77073096u && Crc32Table[128] == 0xEDB88320u);

// Both updates apply no initial value and no final complement; a count of 0
// or less returns crc unchanged.
std::uint16_t Crc16Update(const unsigned char* bytes, std::int64_t count, std::uint16_t crc);
std::uint32_t Crc32Update(const unsigned char* bytes, std::int64_t count, std::uint32_t crc);

// The CRC-32 of a stream fed in pieces, and of its prefixes at the given
// lengths and, with `every`, at each multiple of it up to `upTo` (those the
// stream reaches), in order of length, each length once.
class Crc32WithPrefixes {
public:
    explicit Crc32WithPrefixes(const std::set<std::uint64_t>* prefixes = nullptr, std::uint64_t every = 0,
                               std::uint64_t upTo = 0)
        : prefixes_(prefixes), every_(every), upTo_(upTo), nextStep_(every) {
        if (prefixes_ != nullptr) next_ = prefixes_->upper_bound(0);
    }
    void Update(const unsigned char* bytes, std::size_t count);
    std::uint64_t Size() const { return size_; }
    std::uint32_t Value() const { return ~crc_; }
    const std::vector<std::pair<std::uint64_t, std::uint32_t>>& Prefixes() const { return found_; }

private:
    // The next length whose CRC-32 is wanted; UINT64_MAX for none.
    std::uint64_t NextMark() const;

    const std::set<std::uint64_t>* prefixes_;
    std::set<std::uint64_t>::const_iterator next_;
    std::uint64_t every_;
    std::uint64_t upTo_;
    std::uint64_t nextStep_;
    std::uint64_t size_ = 0;
    std::uint32_t crc_ = 0xFFFFFFFFu;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> found_;
};

// Reads the whole file and writes "%04X" of the CRC-16 and "%08X" of the
// CRC-32 into the two 128-byte texts. When the file cannot be opened or read,
// writes a diagnostic line, leaves both texts untouched and returns false.
bool ComputeFileDigests(const char* path, char* crc16Text, char* crc32Text);
// The same on a file already open; `path` names it in the diagnostic lines.
bool ComputeFileDigests(const ReadOnlyFile& file, const char* path, char* crc16Text, char* crc32Text);

}  // namespace tavrel
