// Header texts decoded with code page 932's own table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/code_page_932.h"
#include "analysis/utf8.h"

namespace tavrel {
namespace {

TEST(CodePage932, DecodesAsTheWindowsTable) {
    struct Case {
        std::string bytes;
        std::u32string text;
    };
    const Case cases[] = {
        {"SEGA", U"SEGA"},
        {"\x83\x5A\x83\x4B", U"セガ"},
        {"\xB1\xDF", U"ｱﾟ"},                    // half-width katakana
        {"\\~", U"\\~"},                          // 0x5C and 0x7E stay ASCII
        {"\x81\x60\x81\x5F", U"\uFF5E\uFF3C"},   // where code page 932 differs from plain Shift-JIS
        {"\x87\x40", U"\u2460"},                  // NEC special characters: ①
        {"\xED\x40\xFA\x40", U"\u7E8A\u2170"},   // NEC-selected and IBM extensions: 纊 ⅰ
        {"\xF0\x40", U"\uE000"},                  // user-defined area
        // The single bytes that other converters drop.
        {"\x80", U"\u0080"},
        {"\xA0", U"\uF8F0"},
        {"\xFD\xFE\xFF", U"\uF8F1\uF8F2\uF8F3"},
        // Lead bytes without a valid second byte: one U+FFFD, then the next
        // byte is read on its own.
        {"a\x83", U"a\uFFFD"},
        {"\x83\x20x", U"\uFFFD x"},
        {"\x85\x40", U"\uFFFD@"},                 // a pair the table leaves unassigned
        {"\x83\x7F", U"\uFFFD\x7F"},
        {std::string("\x00\x83\x5A", 3), std::u32string(U"\0セ", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeCodePage932(c.bytes), c.text) << c.bytes;
        std::string utf8;
        for (char32_t ch : c.text) AppendUtf8(utf8, ch);
        EXPECT_EQ(CodePage932ToUtf8(c.bytes), utf8) << c.bytes;
    }
}

// Every byte that is not a lead byte decodes to a character of its own, so a
// title's bytes can be told back from its text.
TEST(CodePage932, SingleBytesAreRecoverable) {
    std::set<char32_t> seen;
    int singles = 0;
    for (int b = 0; b < 256; ++b) {
        const std::u32string text = DecodeCodePage932(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(text.size(), 1u);
        if (text[0] == U'\uFFFD') continue;  // a lead byte alone
        ++singles;
        EXPECT_TRUE(seen.insert(text[0]).second) << "byte " << b;
    }
    EXPECT_EQ(singles, 256 - 60);
}

TEST(CodePage932, Utf8Forms) {
    std::string out;
    for (char32_t c : {U'\x41', U'\u00E9', U'\uFF71', U'\U0001F600'}) AppendUtf8(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xEF\xBD\xB1\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tavrel
