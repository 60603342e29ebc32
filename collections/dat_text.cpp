#include "collections/dat_text.h"

#include "analysis/utf8.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace tavrel {

namespace {

// windows-1252's bytes 0x80 to 0x9F; the five it leaves unassigned stand for
// themselves.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The first byte at or after `from` that begins no valid UTF-8 sequence, or
// the text's size. ASCII goes eight bytes at a time.
std::size_t FirstInvalidUtf8(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (at < text.size()) {
        if (at + 8 <= text.size()) {
            std::uint64_t eight;
            std::memcpy(&eight, text.data() + at, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        const std::size_t length = Utf8SequenceLength(text.substr(at));
        if (length == 0) return at;
        at += length;
    }
    return text.size();
}

std::string FromWindows1252(std::string_view text, bool keepUtf8) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = keepUtf8 ? Utf8SequenceLength(text.substr(at)) : 0;
        if (length > 0) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte});
    }
    return out;
}

std::string FromUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() / 2 + text.size() / 8);
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < text.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

// The encoding an XML declaration at the start names, lower case; "" for
// none.
std::string DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    const std::size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return {};
    std::size_t at = declaration.find_first_of("\"'", key);
    if (at == std::string_view::npos) return {};
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return {};
    std::string name(declaration.substr(at + 1, close - at - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string DatTextAsUtf8(std::string bytes) {
    const std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) return DatTextAsUtf8(bytes.substr(3));
    if (text.starts_with("\xFF\xFE")) return FromUtf16(text.substr(2), false);
    if (text.starts_with("\xFE\xFF")) return FromUtf16(text.substr(2), true);
    if (text.size() >= 2 && text[0] == '<' && text[1] == '\0') return FromUtf16(text, false);
    if (text.size() >= 2 && text[0] == '\0' && text[1] == '<') return FromUtf16(text, true);
    const std::string declared = DeclaredEncoding(text);
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "windows-1252" || declared == "cp1252" ||
        declared == "iso8859-1" || declared == "l1") {
        return FromWindows1252(text, false);
    }
    const std::size_t invalid = FirstInvalidUtf8(text, 0);
    if (invalid == text.size()) return bytes;
    return FromWindows1252(text, true);
}

std::string XmlSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text.substr(at));
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        // Controls other than tab, line feed and carriage return, and
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF), are no XML characters.
        const bool control = length == 1 && byte(0) < 0x20 && byte(0) != '\t' && byte(0) != '\n' && byte(0) != '\r';
        const bool nonCharacter = length == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE;
        const bool allowed = length > 0 && !control && !nonCharacter;
        if (allowed) {
            out.append(text, at, length);
        } else {
            out += "\xEF\xBF\xBD";
        }
        at += length > 0 ? length : 1;
    }
    return out;
}

}  // namespace tavrel
