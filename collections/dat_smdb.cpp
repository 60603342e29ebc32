// SMDB hash lists, as flash-cart packs ship them: a line for each file,
// "sha256<TAB>path<TAB>sha1<TAB>md5<TAB>crc32" and an optional "<TAB>size".
// Each line is a game named by its file's name without its extension.
#include <algorithm>

#include "collections/dat_reading.h"

namespace tavrel {

namespace {

// True only for exactly `length` hexadecimal digits, in either case; a sha256 is 64 of them.
bool AllHex(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Splits on every tab and keeps empty fields: "a\t\tb" gives "a", "", "b", and a line without tabs
// gives just itself.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

// The text's lines, without their ends ("\n", "\r\n", or "\r" alone as
// old Mac editors end them).
template <typename Each>
void ForEachLine(std::string_view text, const Each& each) {
    std::size_t number = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        // Line numbers start at 1 and count empty lines too, so a fault's line matches what an
        // editor shows.
        each(text.substr(from, end - from), ++number);
        // "\r\n" is skipped as one line end. A text that ends with a line end yields no empty last
        // line.
        from = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
}

}  // namespace

bool LooksLikeSmdb(std::string_view text) {
    // Leading blank lines and spaces are skipped, so only the first line with content decides.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    const std::string_view line = text.substr(first, text.find_first_of("\r\n", first) - first);
    const std::vector<std::string_view> fields = Fields(line);
    return fields.size() >= 5 && AllHex(fields[0], 64);
}

bool ParseSmdbDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error) {
    // A single RomFields is reused for every line, because each SMDB line is a game of one rom.
    std::vector<RomFields> fields(1);
    ForEachLine(text, [&](std::string_view line, std::size_t number) {
        // Lines holding only spaces and tabs are skipped and are not counted as games.
        if (line.find_first_not_of(" \t") == std::string_view::npos) return;
        const std::vector<std::string_view> parts = Fields(line);
        RomFields& rom = fields[0];
        rom = RomFields{};
        rom.line = number;
        const std::string_view path = parts.size() > 1 ? parts[1] : std::string_view();
        const std::size_t slash = path.find_last_of("/\\");
        rom.name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const std::size_t dot = rom.name.rfind('.');
        // The game is the file name without its extension: "roms/Game.bin" gives rom "Game.bin"
        // and game "Game". A name whose only dot comes first, such as ".hidden", is kept whole.
        const std::string_view game = dot == std::string_view::npos || dot == 0 ? rom.name : rom.name.substr(0, dot);
        // A line needs five fields, or six with a size, and a 64-digit sha256 first. Any other
        // line is counted as a faulty game, and reading goes on with the next line.
        if (parts.size() < 5 || parts.size() > 6 || !AllHex(parts[0], 64) || rom.name.empty()) {
            // Not a line of the format: told as a game left out.
            ++dat->gamesSeen;
            ++dat->info.faultyGames;
            dat->AddFault("not a line of an SMDB list",
                          At(name, number, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not a line of an SMDB list "
                                                                                      "(\"sha256<TAB>path<TAB>sha1<TAB>md5<TAB>"
                                                                                      "crc32[<TAB>size]\"; left out)"))));
            return;
        }
        rom.sha1 = parts[2];
        rom.md5 = parts[3];
        rom.crc = parts[4];
        if (parts.size() == 6) rom.size = parts[5];
        // TakeGame parses the checksums through MakeRom, and may still leave the game out for a
        // bad crc, sha1, md5 or size.
        TakeGame(name, game, {}, fields, dat);
    });
    (void)error;
    // A line that does not fit never fails the whole list; it shows up in dat->faults instead.
    return true;
}

}  // namespace tavrel
