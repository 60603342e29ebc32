/*
 * Turns cartridge header codes into readable texts through four fixed code-to-name tables. Every
 * public function writes a zero-terminated text bounded by the caller's size. The publisher lookup
 * and the product type each format one result with snprintf. Devices and regions are read as
 * strings of one-character codes and joined into a comma list by a shared helper. Regions are
 * first tried as a whole name, so a header that spells the region out is not split into letters.
 */
#include "analysis/code_tables.h"

#include <cstdio>
#include <cstring>

namespace tavrel {

const CodeName kPublisherCodes[kPublisherCount] = {
    {"10", "Takara"},
    {"11", "Taito or Accolade"},
    {"12", "Capcom"},
    {"13", "Data East"},
    {"14", "Namco or Tengen"},
    {"15", "Sunsoft"},
    {"16", "Bandai"},
    {"17", "Dempa"},
    {"18", "Technosoft"},
    {"19", "Technosoft"},
    {"20", "Asmik"},
    {"22", "Micronet"},
    {"23", "Vic Tokai"},
    {"24", "American Sammy"},
    {"25", "NCS/Masaya"},
    {"26", "sigma"},
    {"28", "HOT-B"},
    {"29", "Kyugo"},
    {"30", "VIDEO SYSTEM?"},
    {"32", "Wolfteam"},
    {"33", "Kaneko"},
    {"35", "Toaplan"},
    {"36", "Tecmo"},
    {"40", "Toaplan"},
    {"41", "UNIPACC"},
    {"42", "UFL Company Limited"},
    {"43", "Human"},
    {"45", "Game Arts"},
    {"46", "Kodansha"},
    {"47", "Sage's Creation"},
    {"48", "Tengen"},
    {"49", "Telenet"},
    {"50", "Eletronic Arts"},
    {"56", "Razorsoft"},
    {"58", "Mentrix"},
    {"60", "Victor Musical Industries"},
    {"63", "Telenet"},
    {"64", "INFORMATION GLOBAL SERVICE?"},
    {"67", "HomeData"},
    {"68", "CRI"},
    {"69", "Arena"},
    {"70", "Virgin"},
    {"72", "VARIE CORPORATION?"},
    {"71", "Nichibutsu"},
    {"73", "Soft Vision"},
    {"74", "Palsoft"},
    {"76", "Koei"},
    {"79", "U.S. Gold"},
    {"81", "Acclaim/Flying Edge "},
    {"83", "Gametek"},
    {"86", "Absolute"},
    {"93", "Sony"},
    {"95", "Konami"},
    {"97", "Tradewest"},
    {"100", "T*HQ Software"},
    {"101", "Tecmagik"},
    {"112", "Designer Software"},
    {"113", "Psygnosis"},
    {"114", "T&E SOFT"},
    {"119", "Accolade"},
    {"120", "Code Masters"},
    {"125", "Interplay"},
    {"130", "Activision"},
    {"132", "Shiny & Playmates"},
    {"139", "VIACOM?"},
    {"144", "Atlus"},
    {"151", "Infogrames"},
    {"161", "Fox Interactive"},
    {"239", "Disney Interactive"},
};

const CodeName kDeviceLetters[kDeviceLetterCount] = {
    {"J", "Joypad"},
    {"6", "6-button Joypad"},
    {"K", "Keyboard"},
    {"P", "Printer"},
    {"B", "Control Ball"},
    {"F", "Floppy Disk Drive"},
    {"L", "Activator"},
    {"4", "Team Play"},
    {"0", "Joystick for MS"},
    {"R", "Serial RS232C"},
    {"T", "Tablet"},
    {"V", "Paddle Controller"},
    {"C", "CD-ROM"},
    {"M", "Mega Mouse"},
    {"A", "Analog Joystick"},
    {"O", "Old Joypad"},
    {"G", "Gun Controller?"},
};

const CodeName kRegionNames[kRegionNameCount] = {
    {"Japan", "Japan"},   {"JAPAN", "Japan"},   {"Europe", "Europe"}, {"USA", "USA"},
    {"Asia", "Asia"},     {"Brazil", "Brazil"}, {"France", "France"}, {"Hong Kong", "Hong Kong"},
};

const CodeName kRegionLetters[kRegionLetterCount] = {
    {"J", "Japan"},     {"E", "Europe"},    {"U", "USA"},    {"A", "Asia"},
    {"B", "Brazil(B)"}, {"4", "Brazil(4)"}, {"F", "France"}, {"8", "Hong Kong"},
};

namespace {

// Searches the table in order, comparing whole strings, and the first entry whose code matches
// wins. It returns nullptr when no entry matches, and each caller turns that into its own fallback
// text.
template <std::size_t N>
const char* FindName(const CodeName (&table)[N], const char* code) {
    for (const CodeName& entry : table) {
        if (std::strcmp(entry.code, code) == 0) return entry.name;
    }
    return nullptr;
}

// Joins one item per non-space character, "," between items. Stops before the
// first item that would not fit with its separator.
template <std::size_t N>
void DescribeLetters(const CodeName (&table)[N], const char* letters, char* out, std::size_t size) {
    // used counts the characters written so far and count the items, so a separator is written
    // only before the second and later items.
    std::size_t used = 0;
    int count = 0;
    out[0] = '\0';
    for (const char* p = letters; *p != '\0'; ++p) {
        if (*p == ' ') continue;
        const char letter[2] = {*p, '\0'};
        // Both the longest table name and the ten-character unknown form such as "X(Unknown)" fit
        // in 32 bytes, so snprintf never cuts an item here.
        char item[32];
        if (const char* name = FindName(table, letter)) {
            std::snprintf(item, sizeof item, "%s", name);
        } else {
            std::snprintf(item, sizeof item, "%c(Unknown)", *p);
        }
        const std::size_t need = std::strlen(item) + (count > 0 ? 1 : 0);
        // The test keeps one byte for the terminator. With size 16 and letters "JKP", "Joypad"
        // takes 6 and "Keyboard" needs 9; since 6 + 9 = 15 < 16, it fits. "Printer" would then
        // need 8, so the list stops at "Joypad,Keyboard".
        if (used + need >= size) return;
        if (count > 0) out[used++] = ',';
        // The terminator is copied too, so out is a complete text after every item and stays
        // complete when a later item ends the loop.
        std::memcpy(out + used, item, std::strlen(item) + 1);
        used += std::strlen(item);
        ++count;
    }
}

}  // namespace

// Codes match only as exact strings, so "010" finds no entry and gives "Unknown". snprintf cuts a
// name longer than size - 1.
void LookupPublisher(const char* code, char* name, std::size_t size) {
    const char* found = FindName(kPublisherCodes, code);
    std::snprintf(name, size, "%s", found != nullptr ? found : "Unknown");
}

// Only "GM" and "AI" are known; any other type, including an empty one, is printed with the
// unknown suffix after it.
void DescribeProductType(const char* type, char* out, std::size_t size) {
    const char* format = "%s(Unkonw)";
    if (std::strcmp(type, "GM") == 0) {
        format = "%s(Game)";
    } else if (std::strcmp(type, "AI") == 0) {
        format = "%s(Education)";
    }
    std::snprintf(out, size, format, type);
}

void DescribeDevices(const char* letters, char* out, std::size_t size) {
    // An empty field gets a fixed text instead of the empty list that DescribeLetters would
    // produce.
    if (letters[0] == '\0') {
        std::snprintf(out, size, "No Information");
        return;
    }
    DescribeLetters(kDeviceLetters, letters, out, size);
}

void DescribeRegions(const char* regions, char* out, std::size_t size) {
    if (regions[0] == '\0') {
        std::snprintf(out, size, "No Information");
        return;
    }
    // The whole name is tried first because "USA" read letter by letter would give
    // "USA,S(Unknown),Asia".
    if (const char* name = FindName(kRegionNames, regions)) {
        std::snprintf(out, size, "%s", name);
        return;
    }
    DescribeLetters(kRegionLetters, regions, out, size);
}

}  // namespace tavrel
