#include "analysis/digests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <isa-l/crc.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"

namespace tavrel {
namespace {

// Slicing-by-16 tables: kCrc16Slices[k][b] is the CRC-16 of byte b followed
// by k zero bytes, built from Crc16Table.
constexpr int kSliceCount = 16;
constexpr std::array<std::array<std::uint16_t, 256>, kSliceCount> MakeCrc16Slices() {
    std::array<std::array<std::uint16_t, 256>, kSliceCount> slices{};
    slices[0] = Crc16Table;
    for (int k = 1; k < kSliceCount; ++k) {
        for (int b = 0; b < 256; ++b) {
            const std::uint16_t prev = slices[k - 1][b];
            slices[k][b] = static_cast<std::uint16_t>((prev >> 8) ^ Crc16Table[prev & 0xFF]);
        }
    }
    return slices;
}
constexpr auto kCrc16Slices = MakeCrc16Slices();

constexpr std::size_t kDigestBlock = 256 * 1024;

// Slicing-by-16: the CRC-16 for short runs and for processors without
// carry-less multiplication.
std::uint16_t Crc16Sliced(const unsigned char* bytes, std::size_t n, std::uint16_t crc) {
    const unsigned char* p = bytes;
    std::uint32_t c = crc;
    const auto& t = kCrc16Slices;
    while (n >= 16) {
        const std::uint32_t x = c ^ (p[0] | (std::uint32_t{p[1]} << 8));
        c = t[15][x & 0xFF] ^ t[14][x >> 8] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^
            t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
            t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += 16;
        n -= 16;
    }
    while (n-- > 0) c = Crc16Table[(c ^ *p++) & 0xFF] ^ ((c >> 8) & 0xFF);
    return static_cast<std::uint16_t>(c);
}

#if defined(__x86_64__)
// Folding with carry-less multiplication, as CRC-32 is folded: 16-byte lanes
// are carried forward by multiplying with x^n mod P, which keeps the CRC of
// what they stand for; the last lane and the tail then go through the table.
//
// In the reflected order a 16-byte lane loaded little-endian holds the
// coefficient of x^(127-i) in bit i. Multiplying two reflected 64-bit halves
// gives the reflected product shifted by one degree, so each constant is
// x^(n-1) mod P: the lane's first half (its high degrees) moves by n + 64,
// its second half by n.
constexpr std::uint32_t XPowerModP(int power) {
    std::uint32_t r = 1;
    for (int i = 0; i < power; ++i) {
        r <<= 1;
        if (r & 0x10000u) r ^= 0x11021u;  // x^16 + x^12 + x^5 + 1
    }
    return r;
}
constexpr std::uint64_t Reflected64(std::uint32_t poly) {
    std::uint64_t out = 0;
    for (int j = 0; j < 16; ++j) {
        if (poly & (1u << j)) out |= std::uint64_t{1} << (63 - j);
    }
    return out;
}
constexpr std::uint64_t kFold128Low = Reflected64(XPowerModP(128 + 64 - 1));
constexpr std::uint64_t kFold128High = Reflected64(XPowerModP(128 - 1));
constexpr std::uint64_t kFold512Low = Reflected64(XPowerModP(512 + 64 - 1));
constexpr std::uint64_t kFold512High = Reflected64(XPowerModP(512 - 1));

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00), _mm_clmulepi64_si128(lane, constants, 0x11));
}

// At least 64 bytes.
__attribute__((target("pclmul,sse2"))) std::uint16_t Crc16Folded(const unsigned char* p, std::size_t n,
                                                                  std::uint16_t crc) {
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // The starting value is the same as these bits added to the first two bytes.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
    while (n >= 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), load(p));
        x1 = _mm_xor_si128(Fold(x1, by512), load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, by512), load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, by512), load(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
    x1 = _mm_xor_si128(Fold(x0, by128), x1);
    x2 = _mm_xor_si128(Fold(x1, by128), x2);
    x3 = _mm_xor_si128(Fold(x2, by128), x3);
    while (n >= 16) {
        x3 = _mm_xor_si128(Fold(x3, by128), load(p));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x3);
    return Crc16Sliced(p, n, Crc16Sliced(last, sizeof last, 0));
}

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return can;
}
#endif

}  // namespace

std::uint16_t Crc16Update(const unsigned char* bytes, std::int64_t count, std::uint16_t crc) {
    if (count <= 0) return crc;
    const auto n = static_cast<std::size_t>(count);
#if defined(__x86_64__)
    if (n >= 256 && CanFold()) return Crc16Folded(bytes, n, crc);
#endif
    return Crc16Sliced(bytes, n, crc);
}

std::uint32_t Crc32Update(const unsigned char* bytes, std::int64_t count, std::uint32_t crc) {
    if (count <= 0) return crc;
    // The library applies the usual complement on the way in and out; undo it
    // so that this stays a plain update. It takes 32-bit lengths.
    std::uint32_t c = ~crc;
    std::uint64_t left = static_cast<std::uint64_t>(count);
    while (left > 0) {
        const std::uint64_t part = left > 0x40000000u ? 0x40000000u : left;
        c = crc32_gzip_refl(c, bytes, part);
        bytes += part;
        left -= part;
    }
    return ~c;
}

std::uint64_t Crc32WithPrefixes::NextMark() const {
    std::uint64_t mark = UINT64_MAX;
    if (prefixes_ != nullptr && next_ != prefixes_->end()) mark = *next_;
    if (every_ != 0 && nextStep_ <= upTo_) mark = std::min(mark, nextStep_);
    return mark;
}

void Crc32WithPrefixes::Update(const unsigned char* bytes, std::size_t count) {
    for (std::uint64_t mark = NextMark(); mark <= size_ + count; mark = NextMark()) {
        const auto part = static_cast<std::size_t>(mark - size_);
        crc_ = Crc32Update(bytes, static_cast<std::int64_t>(part), crc_);
        bytes += part;
        count -= part;
        size_ += part;
        found_.emplace_back(size_, ~crc_);
        if (prefixes_ != nullptr && next_ != prefixes_->end() && *next_ == size_) ++next_;
        if (every_ != 0 && nextStep_ == size_) nextStep_ += every_;
    }
    crc_ = Crc32Update(bytes, static_cast<std::int64_t>(count), crc_);
    size_ += count;
}

bool ComputeFileDigests(const char* path, char* crc16Text, char* crc32Text) {
    ReadOnlyFile file(path);
    return ComputeFileDigests(file, path, crc16Text, crc32Text);
}

bool ComputeFileDigests(const ReadOnlyFile& file, const char* path, char* crc16Text, char* crc32Text) {
    if (!file.IsOpen()) {
        WriteDiagnostic("Open Error(%s)\n", QuoteName(path).c_str());
        return false;
    }
    std::uint16_t crc16 = 0xFFFF;
    std::uint32_t crc32 = 0xFFFFFFFFu;
    // A small file gets a small buffer; one byte more than its length lets
    // the first read find the end.
    const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(kDigestBlock, file.Length() + 1));
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    std::uint64_t offset = 0;
    for (;;) {
        const std::int64_t n = file.ReadAt(offset, buffer.get(), block);
        if (n < 0) {
            WriteDiagnostic("Read Error(%s)", QuoteName(path).c_str());
            return false;
        }
        crc32 = Crc32Update(buffer.get(), n, crc32);
        crc16 = Crc16Update(buffer.get(), n, crc16);
        if (static_cast<std::size_t>(n) < block) break;
        offset += static_cast<std::uint64_t>(n);
    }
    std::snprintf(crc16Text, 128, "%04X", unsigned{crc16});
    std::snprintf(crc32Text, 128, "%08X", static_cast<unsigned>(~crc32));
    return true;
}

}  // namespace tavrel
