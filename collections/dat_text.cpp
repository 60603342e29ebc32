/*
 * Turns a DAT file's raw bytes into UTF-8, and UTF-8 into text that XML 1.0 can hold.
 * DecodeDatText tries, in order, a byte-order mark, a "<" with a zero byte beside it (UTF-16
 * without a mark), and then the declared encoding. Latin-1 names go to FromWindows1252, Shift_JIS
 * names to iconv as CP932, and other names outside the UTF-8 family to iconv under their own name.
 * Everything else goes to Utf8OrWindows1252, which scans with FirstInvalidUtf8 and rebuilds the
 * text only when some byte is invalid. The Phrase overload keeps the reason for translation, and
 * the string overload gives it in English.
 */
#include "collections/dat_text.h"

#include "analysis/utf8.h"

#include <cctype>
#include <cerrno>
#include <iconv.h>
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
        // The eight-byte step needs eight bytes left; near the end, and after any non-ASCII block,
        // bytes are checked one sequence at a time.
        if (at + 8 <= text.size()) {
            std::uint64_t eight;
            std::memcpy(&eight, text.data() + at, 8);
            // The mask tests the high bit of each of the eight bytes, so zero means all eight are
            // ASCII; memcpy makes the read legal at any alignment.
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
        // When keepUtf8 is false, every byte is mapped on its own, even the bytes of sequences
        // that are valid UTF-8.
        const std::size_t length = keepUtf8 ? Utf8SequenceLength(text.substr(at)) : 0;
        if (length > 0) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        // Only 0x80 to 0x9F go through the table, with byte 0x80 at index 0. Every other byte is
        // its own code point, so 0xE9 becomes U+00E9 and is written as two bytes.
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
    // Units are read two bytes at a time, so a last odd byte is dropped.
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        char32_t c = unit(at);
        // A high surrogate joins only a low one that follows it. For example, D83D then DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step of 2 skips the low unit.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < text.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        // A surrogate left unpaired, high or low, becomes U+FFFD.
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
    // Without "?>", end is npos, and the search for "encoding" runs over the rest of the text.
    const std::string_view declaration = text.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return {};
    std::size_t at = declaration.find_first_of("\"'", key);
    if (at == std::string_view::npos) return {};
    // The value must close with the same quote that opened it.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return {};
    std::string name(declaration.substr(at + 1, close - at - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Every valid UTF-8 sequence kept, every other byte read as windows-1252;
// valid UTF-8 comes back without a copy.
std::string Utf8OrWindows1252(std::string bytes) {
    // Valid input returns the moved parameter itself, so nothing is copied.
    if (FirstInvalidUtf8(bytes, 0) == bytes.size()) return bytes;
    return FromWindows1252(bytes, true);
}

// Text in an encoding that iconv knows by `name`, as UTF-8; false with
// `error` when iconv does not know it or the text is not in it.
// `declared` names it in messages.
bool FromIconv(std::string_view text, const std::string& name, const std::string& declared, std::string* out,
               Phrase* error) {
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        *error = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "the declared encoding \"%1\" is not supported"), {declared});
        return false;
    }
    // The first guess is 1.5 times the input plus 16. On E2BIG the buffer doubles, and `to` is
    // rebuilt from the count already written because resizing may move the data.
    out->assign(text.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out->data();
    std::size_t toLeft = out->size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) {
            const std::size_t done = out->size() - toLeft;
            out->resize(out->size() * 2);
            to = out->data() + done;
            toLeft = out->size() - done;
            continue;
        }
        *error = Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not %1 text: the byte at offset %2 begins no character of it"),
                            {declared, std::to_string(text.size() - inLeft)});
        ok = false;
        break;
    }
    iconv_close(converter);
    // The buffer is cut to the bytes actually written; on failure, `out` keeps partial contents.
    if (ok) out->resize(out->size() - toLeft);
    return ok;
}

}  // namespace

bool DecodeDatText(std::string bytes, std::string* utf8, std::string* error) {
    Phrase why;
    const bool decoded = DecodeDatText(std::move(bytes), utf8, &why);
    if (!decoded) *error = why.English();
    return decoded;
}

bool DecodeDatText(std::string bytes, std::string* utf8, Phrase* error) {
    const std::string_view text(bytes);
    // A mark decides over a declaration.
    if (text.starts_with("\xEF\xBB\xBF")) {
        *utf8 = Utf8OrWindows1252(bytes.substr(3));
        return true;
    }
    if (text.starts_with("\xFF\xFE")) {
        *utf8 = FromUtf16(text.substr(2), false);
        return true;
    }
    if (text.starts_with("\xFE\xFF")) {
        *utf8 = FromUtf16(text.substr(2), true);
        return true;
    }
    // An ASCII "<" followed by a zero byte is little-endian UTF-16; a zero byte followed by "<"
    // (below) is big-endian.
    if (text.size() >= 2 && text[0] == '<' && text[1] == '\0') {
        *utf8 = FromUtf16(text, false);
        return true;
    }
    if (text.size() >= 2 && text[0] == '\0' && text[1] == '<') {
        *utf8 = FromUtf16(text, true);
        return true;
    }
    const std::string declared = DeclaredEncoding(text);
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "windows-1252" || declared == "cp1252" ||
        declared == "iso8859-1" || declared == "l1") {
        *utf8 = FromWindows1252(text, false);
        return true;
    }
    // Japanese DATs name Shift_JIS and mean Microsoft's code page 932, as
    // their tools write it.
    if (declared == "shift_jis" || declared == "shift-jis" || declared == "sjis" || declared == "x-sjis" ||
        declared == "windows-31j" || declared == "cp932" || declared == "ms_kanji") {
        return FromIconv(text, "CP932", declared, utf8, error);
    }
    // A declared "utf-16" reaching this point had neither a mark nor a zero-byte "<", so its bytes
    // are read as UTF-8.
    const bool utf8Family = declared.empty() || declared == "utf-8" || declared == "utf8" || declared == "us-ascii" ||
                            declared == "ascii" || declared.starts_with("utf-16");
    // Any other declared name goes to iconv lower-cased, as DeclaredEncoding returns it.
    if (!utf8Family) return FromIconv(text, declared, declared, utf8, error);
    *utf8 = Utf8OrWindows1252(std::move(bytes));
    return true;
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
        // A third byte of BE or BF gives U+FFFE or U+FFFF.
        const bool nonCharacter = length == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE;
        const bool allowed = length > 0 && !control && !nonCharacter;
        if (allowed) {
            out.append(text, at, length);
        } else {
            out += "\xEF\xBF\xBD";
        }
        // An invalid byte advances by one and writes one U+FFFD, so a broken three-byte run can
        // become three replacements.
        at += length > 0 ? length : 1;
    }
    return out;
}

}  // namespace tavrel
