/*
 * Checks the publisher-code table and the functions that turn header fields into readable text.
 * Publisher and Describe give each call a fixed buffer and read the result back as a C string, so
 * every expected text also shows what fits. The cases cover unknown codes, lowercase letters,
 * spaces, empty input and lists that stop when the buffer runs short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "analysis/code_tables.h"

namespace tavrel {
namespace {

std::string Publisher(const char* code) {
    // kPublisherNameSize is the longest name plus its terminator, as TableShape asserts, so the
    // longest name fits whole.
    char name[kPublisherNameSize];
    LookupPublisher(code, name, sizeof name);
    return name;
}

template <typename F>
std::string Describe(F describe, const char* input) {
    // The buffer is zeroed so that a call writing nothing still reads back as an empty string.
    char out[128] = {};
    describe(input, out, sizeof out);
    return out;
}

TEST(PublisherCodes, TableShape) {
    std::set<std::string> codes;
    std::size_t longest = 0;
    for (const CodeName& entry : kPublisherCodes) {
        EXPECT_TRUE(codes.insert(entry.code).second) << "duplicate code " << entry.code;
        longest = std::max(longest, std::strlen(entry.name));
    }
    EXPECT_EQ(codes.size(), 69u);
    // If a longer name were added without raising kPublisherNameSize, this check would fail before
    // a lookup cut the name short.
    EXPECT_EQ(longest + 1, kPublisherNameSize);
    // Table order is kept, "72" before "71" included.
    EXPECT_STREQ(kPublisherCodes[42].code, "72");
    EXPECT_STREQ(kPublisherCodes[43].code, "71");
}

TEST(PublisherCodes, Lookups) {
    const std::pair<const char*, const char*> cases[] = {
        {"18", "Technosoft"}, {"19", "Technosoft"},         {"35", "Toaplan"},
        {"40", "Toaplan"},    {"81", "Acclaim/Flying Edge "}, {"50", "Eletronic Arts"},
        {"239", "Disney Interactive"}, {"64", "INFORMATION GLOBAL SERVICE?"}, {"100", "T*HQ Software"},
        {"21", "Unknown"},    {"081", "Unknown"},           {"8", "Unknown"},
        {"", "Unknown"},      {"999", "Unknown"},           {"8 1", "Unknown"},
    };
    // Several codes can share one name ("18" and "19"). A code matches only as written: "081", "8"
    // and "8 1" do not find "81".
    for (const auto& [code, name] : cases) EXPECT_EQ(Publisher(code), name) << code;
}

TEST(ProductType, Texts) {
    EXPECT_EQ(Describe(DescribeProductType, "GM"), "GM(Game)");
    EXPECT_EQ(Describe(DescribeProductType, "AI"), "AI(Education)");
    // Only listed uppercase codes get a name. Any other input is kept and followed by "(Unkonw)",
    // even an empty one.
    EXPECT_EQ(Describe(DescribeProductType, "BR"), "BR(Unkonw)");
    EXPECT_EQ(Describe(DescribeProductType, "gm"), "gm(Unkonw)");
    EXPECT_EQ(Describe(DescribeProductType, ""), "(Unkonw)");
}

TEST(DeviceList, Items) {
    const std::pair<const char*, const char*> cases[] = {
        {"J", "Joypad"},
        {"J6", "Joypad,6-button Joypad"},
        {"J 6", "Joypad,6-button Joypad"},
        {"  J", "Joypad"},
        {"JX", "Joypad,X(Unknown)"},
        {"j", "j(Unknown)"},
        {"JJ", "Joypad,Joypad"},
        {"", "No Information"},
        {"0G", "Joystick for MS,Gun Controller?"},
    };
    // Spaces are skipped and repeats are kept. A letter that is not listed, lowercase included,
    // becomes "letter(Unknown)", and an empty field says "No Information".
    for (const auto& [letters, text] : cases) EXPECT_EQ(Describe(DescribeDevices, letters), text) << letters;
}

TEST(RegionList, NamesThenLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"JAPAN", "Japan"},
        {"Japan", "Japan"},
        {"USA", "USA"},
        {"Hong Kong", "Hong Kong"},
        {"JUE", "Japan,USA,Europe"},
        {"J U E", "Japan,USA,Europe"},
        {"B", "Brazil(B)"},
        {"4", "Brazil(4)"},
        {"Brazil", "Brazil"},
        {"8", "Hong Kong"},
        {"EUROPE", "Europe,USA,R(Unknown),O(Unknown),P(Unknown),Europe"},
        {"", "No Information"},
    };
    // Whole names are tried first, in any case. Otherwise each character is read as a letter, so
    // "EUROPE" gives E, U, R, O, P, E.
    for (const auto& [regions, text] : cases) EXPECT_EQ(Describe(DescribeRegions, regions), text) << regions;
}

// A field full of letters would need far more than a slot holds; the list
// stops before the first item that does not fit, separator included.
TEST(LetterLists, StopBeforeTheItemThatDoesNotFit) {
    // 16 x "Floppy Disk Drive" (17 characters): 7 items take 7*17+6 = 125;
    // the eighth would need 18 more.
    std::string expected = "Floppy Disk Drive";
    for (int i = 1; i < 7; ++i) expected += ",Floppy Disk Drive";
    const std::string devices = Describe(DescribeDevices, "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(devices, expected);
    EXPECT_EQ(devices.size(), 125u);

    // Unknown letters are 10 characters each: 11 items make 120, a twelfth
    // would make 131.
    const std::string regions = Describe(DescribeRegions, "xxxxxxxxxxxxxxxx");
    // The twelfth item would need 131 characters plus a terminator, which is more than the
    // 128-byte buffer.
    EXPECT_EQ(regions.size(), 120u);
    EXPECT_EQ(regions.substr(regions.size() - 10), "x(Unknown)");

    // An item that fits exactly up to 127 characters is kept.
    char small[12] = {};
    DescribeDevices("JJ", small, sizeof small);
    EXPECT_STREQ(small, "Joypad");  // "Joypad,Joypad" needs 13 + 1
    // With 14 bytes, both items and the terminator fit exactly.
    char exact[14] = {};
    DescribeDevices("JJ", exact, sizeof exact);
    EXPECT_STREQ(exact, "Joypad,Joypad");
}

}  // namespace
}  // namespace tavrel
