/*
 * Decodes code page 932 bytes one character at a time. A byte outside the lead ranges goes through
 * the single-byte table. A lead byte with an assigned trail goes through the double-byte table,
 * indexed by lead row and trail column. Any other lead byte becomes U+FFFD and takes only itself.
 * DecodeCodePage932 collects the code points, and CodePage932ToUtf8 returns pure ASCII unchanged
 * and otherwise appends each point as UTF-8.
 */
#include "common/code_page_932.h"

#include <cstdint>

#include "analysis/utf8.h"

namespace tavrel {
namespace {

#include "common/code_page_932_table.inc"

constexpr int kTrailFirst = 0x40;
// Trail bytes run from 0x40 to 0xFC, so each lead row in the table is 189 columns wide.
constexpr int kTrailCount = 0xFD - 0x40;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Packs the two lead ranges into consecutive rows: 0x81 is row 0, 0x9F row 30 and 0xE0 row 31.
int LeadIndex(unsigned char c) { return c <= 0x9F ? c - 0x81 : c - 0xE0 + (0xA0 - 0x81); }

// Decodes one character at bytes[i]; sets `used` to the bytes it took.
char32_t DecodeAt(std::string_view bytes, std::size_t i, std::size_t& used) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    used = 1;
    if (!IsLeadByte(lead)) return kSingleByte[lead];
    if (i + 1 < bytes.size()) {
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (trail >= kTrailFirst && trail < kTrailFirst + kTrailCount) {
            const std::uint16_t c = kDoubleByte[LeadIndex(lead) * kTrailCount + (trail - kTrailFirst)];
            // A zero entry marks an unassigned pair, so it falls through to U+FFFD with `used`
            // left at 1.
            if (c != 0) {
                used = 2;
                return c;
            }
        }
    }
    return U'\uFFFD';
}

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::u32string DecodeCodePage932(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    std::size_t used = 0;
    for (std::size_t i = 0; i < bytes.size(); i += used) text += DecodeAt(bytes, i, used);
    return text;
}

std::string CodePage932ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    std::size_t used = 0;
    for (std::size_t i = 0; i < bytes.size(); i += used) AppendUtf8(out, DecodeAt(bytes, i, used));
    return out;
}

}  // namespace tavrel
