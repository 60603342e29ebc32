/*
 * Reads ROM DATs in two formats into a ParsedDat: Logiqx XML, parsed in batches of games by
 * pugixml, and the clrmamepro text format, through a small tokenizer and a recursive item parser.
 * Both readers hand each game's rom fields to TakeGame, which turns texts into numbers and keeps a
 * game's roms only when every one parses; texts are copied into a StringPool so roms hold views.
 * DatIndex then appends each DAT's roms to one vector and keeps sorted (crc, rom) and (serial,
 * rom) tables that Candidates and WithSerial search by binary search. LoadDat reads a file whole
 * and calls ParseDat, which picks the format from the first non-blank byte.
 */
#include "collections/dat_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>

#include "analysis/read_only_file.h"

namespace tavrel {

namespace {

// The value of each hexadecimal digit, 0xFF for other bytes.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
    // Every byte starts as 0xFF; only 0-9, a-f and A-F get a value from 0 to 15, so one lookup
    // both checks and converts a digit.
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<std::uint8_t>(10 + i);
        table['A' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return table;
}();

// Reads exactly `bytes` bytes from 2 * bytes hex digits, the first pair into out[0]; a 0x or 0X
// prefix is dropped only when the length is exactly two more. For 4 bytes, "0x1a2B3c4D" gives 1A
// 2B 3C 4D, while "1A2B3C4" is rejected. On failure `out` may already be partly written.
bool ParseHex(std::string_view text, std::uint8_t* out, std::size_t bytes) {
    if (text.size() == bytes * 2 + 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() != bytes * 2) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t high = kHexValue[static_cast<unsigned char>(text[i * 2])];
        const std::uint8_t low = kHexValue[static_cast<unsigned char>(text[i * 2 + 1])];
        // A non-digit maps to 0xFF, above 15, so the range tests reject it.
        if ((high | low) == 0xFF || high > 15 || low > 15) return false;
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

// The text format's blanks, as isspace() has them in the C locale.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Decimal digits only, no sign or blanks. At most 19 digits keeps the value below 10^19, under the
// 64-bit maximum of about 1.8 * 10^19, so the loop cannot overflow.
bool ParseSize(std::string_view text, std::uint64_t* size) {
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *size = value;
    return true;
}

// Fills a rom's numbers from its size, crc and sha1 texts; false with a
// reason when one is missing or bad.
bool MakeRom(std::string_view size, std::string_view crc, std::string_view sha1, DatRom* rom, std::string* reason) {
    // The size is checked first, so a rom lacking both size and crc is reported for its size.
    if (!ParseSize(size, &rom->size)) {
        *reason = size.empty() ? "rom without a size" : "bad size \"" + std::string(size) + "\"";
        return false;
    }
    std::uint8_t crcBytes[4];
    if (!ParseHex(crc, crcBytes, 4)) {
        *reason = crc.empty() ? "rom without a crc" : "bad crc \"" + std::string(crc) + "\"";
        return false;
    }
    // The crc's digits are most significant first: "1A2B3C4D" becomes 0x1A2B3C4D.
    rom->crc32 = (std::uint32_t{crcBytes[0]} << 24) | (std::uint32_t{crcBytes[1]} << 16) |
                 (std::uint32_t{crcBytes[2]} << 8) | crcBytes[3];
    // A missing sha1 leaves rom->sha1 as it was; one given but malformed fails the rom.
    if (!sha1.empty()) {
        Sha1 value{};
        if (!ParseHex(sha1, value.data(), value.size())) {
            *reason = "bad sha1 \"" + std::string(sha1) + "\"";
            return false;
        }
        rom->sha1 = value;
    }
    return true;
}

// Prefix of each message, as "games.dat:12: ".
std::string Where(const std::string& name, std::size_t line) { return name + ":" + std::to_string(line) + ": "; }

// Counts newlines before `offset`, from the start of the text on every call; an offset past the
// end gives the last line.
std::size_t LineAt(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// What one DAT gives: its roms (their texts in its own pool), its own name
// and version, and the games left out with the reason.
struct ParsedDat {
    std::vector<DatRom> roms;
    std::vector<std::pair<std::uint32_t, std::string_view>> serials;  // (rom, serial)
    // The roms' game and name and the serials' texts are views into this pool.
    StringPool pool;
    DatInfo info;
    // One per game left out, as "file:line: reason (game "x" left out)".
    std::vector<std::string> warnings;
};

// A rom's fields as the DAT writes them; `where` turns into a line number
// only when a fault is to be named.
struct RomFields {
    std::string_view name, size, crc, sha1, md5;
    std::size_t where = 0;
    bool baddump = false;
    std::string_view serial;
};

// Takes one game's roms, or none with a warning when one of them is faulty.
// A rom without a CRC-32 is no fault: it was never dumped.
template <typename LineOf>
void TakeGame(const std::string& file, std::string_view game, std::string_view gameSerial,
              const std::vector<RomFields>& fields, const LineOf& lineOf, ParsedDat* dat) {
    // Where this game's roms begin: on a fault the roms and serials added since are dropped, so a
    // game is taken whole or not at all. Counts of roms without a crc already raised for it stay
    // raised.
    const std::size_t first = dat->roms.size();
    const auto fault = [&](const RomFields& f, const std::string& reason) {
        dat->warnings.push_back(Where(file, lineOf(f.where)) + reason + " (game \"" + std::string(game) + "\" left out)");
        ++dat->info.faultyGames;
        dat->roms.resize(first);
        while (!dat->serials.empty() && dat->serials.back().first >= first) dat->serials.pop_back();
    };
    std::string_view keptGame;
    for (const RomFields& f : fields) {
        // Checked before MakeRom: an empty crc is counted and skipped, and the game's other roms
        // still go through.
        if (f.crc.empty()) {
            ++dat->info.withoutCrc;
            continue;
        }
        DatRom rom;
        std::string reason;
        // `fault` returns void, so `return fault(...)` records the warning and leaves the function
        // in one step.
        if (!MakeRom(f.size, f.crc, f.sha1, &rom, &reason)) return fault(f, reason);
        if (!f.md5.empty()) {
            std::array<std::uint8_t, 16> md5{};
            if (!ParseHex(f.md5, md5.data(), md5.size())) return fault(f, "bad md5 \"" + std::string(f.md5) + "\"");
            rom.md5 = md5;
        }
        // The game's name goes into the pool once, and only when one of its roms is kept; a
        // default view's data is null, which marks it as not kept yet.
        if (keptGame.data() == nullptr) keptGame = dat->pool.Keep(game);
        rom.game = keptGame;
        rom.name = dat->pool.Keep(f.name);
        // A rom's own serial wins over its game's; either may list several, separated by commas
        // and split in AddDat.
        const std::string_view serial = f.serial.empty() ? gameSerial : f.serial;
        // Keyed by the rom's position in this DAT, which only grows, so `serials` stays sorted by
        // rom.
        if (!serial.empty()) dat->serials.emplace_back(static_cast<std::uint32_t>(dat->roms.size()), dat->pool.Keep(serial));
        rom.baddump = f.baddump;
        dat->roms.push_back(rom);
    }
    // A game none of whose roms has a crc adds no rom and is not counted as a game.
    if (dat->roms.size() == first) return;
    ++dat->info.games;
    dat->info.roms += dat->roms.size() - first;
}

// The Logiqx XML format, read a batch of games at a time so that memory
// stays near the text's own size: each batch, cut after a closing </game> or
// </machine>, is parsed by pugixml within a <datafile> element of its own.
constexpr std::size_t kGamesPerBatch = 1024;

// Takes "<game" or "<machine" only when a space, tab, newline or ">" follows, so "<games>" or
// "<machines>" is not a game start.
std::size_t FindGameStart(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        for (std::string_view tag : {std::string_view("<game"), std::string_view("<machine")}) {
            if (text.compare(at, tag.size(), tag) == 0 && at + tag.size() < text.size()) {
                const char next = text[at + tag.size()];
                if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r') return at;
            }
        }
    }
    return std::string_view::npos;
}

// Past the `count`-th closing game tag from `from`, or past the last one
// when there are fewer, or npos when there is none.
std::size_t AfterGames(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t at = from;
    std::size_t end = std::string_view::npos;  // past the last closing game tag found
    for (std::size_t i = 0; i < count;) {
        // Each "</" is tested for game> or machine>; other closing tags such as </rom> are stepped
        // over.
        const std::size_t close = text.find("</", at);
        // Out of closing tags: `end` is npos when none was found at all, else past the last one
        // found.
        if (close == std::string_view::npos) return end;
        at = close + 2;
        for (std::string_view tag : {std::string_view("game>"), std::string_view("machine>")}) {
            if (text.compare(at, tag.size(), tag) == 0) {
                at += tag.size();
                end = at;
                ++i;
                break;
            }
        }
    }
    return end;
}

bool ParseXml(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    const auto lineOf = [&](std::size_t offset) { return LineAt(text, offset); };
    // npos when the DAT holds no game; the header part is then the whole text.
    const std::size_t firstGame = FindGameStart(text, 0);
    // The header: all before the first game (or the whole text without one).
    {
        // Cut before the first game and closed with "</datafile>", so pugixml sees a whole
        // document holding only the header.
        std::string head = text.substr(0, firstGame == std::string::npos ? text.size() : firstGame);
        if (firstGame != std::string::npos) head += "</datafile>";
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(head.data(), head.size());
        if (!parsed) {
            *error = Where(name, lineOf(static_cast<std::size_t>(parsed.offset))) + parsed.description();
            return false;
        }
        const pugi::xml_node datafile = document.child("datafile");
        // No <datafile> root means this is not a Logiqx DAT, even when the XML is well formed.
        if (!datafile) {
            *error = Where(name, 1) + "no <datafile> element";
            return false;
        }
        const pugi::xml_node header = datafile.child("header");
        // child_value of a missing header or child is an empty text, so a DAT without a header
        // leaves name and version empty.
        dat->info.name = header.child_value("name");
        dat->info.version = header.child_value("version");
    }
    static constexpr std::string_view kOpen = "<datafile>";
    std::vector<RomFields> fields;
    std::string batch;
    // Each pass takes up to kGamesPerBatch games. With 2500 games: 1024, 1024, then 452 with
    // "</datafile>" added since `to` is past the last closing tag, then the tail holding the
    // document's own "</datafile>", for which AfterGames gives npos, parsed as a last batch of no
    // game.
    for (std::size_t from = firstGame; from != std::string::npos && from < text.size();) {
        const std::size_t to = AfterGames(text, from, kGamesPerBatch);
        // The last batch runs to the end of the text and so keeps the document's own closing tag.
        const bool last = to == std::string::npos;
        batch.assign(kOpen);
        batch.append(text, from, last ? std::string::npos : to - from);
        if (!last) batch += "</datafile>";
        pugi::xml_document document;
        // Parsed in place: the texts RomFields hold point into `batch`, which stays as it is until
        // TakeGame has copied what it keeps into the pool.
        const pugi::xml_parse_result parsed = document.load_buffer_inplace(batch.data(), batch.size());
        // Maps a pugixml offset in `batch` back to one in `text` by taking off the added
        // "<datafile>"; offsets inside that prefix clamp to the batch's start.
        const auto textOffset = [&](std::ptrdiff_t offset) {
            return from + static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset - static_cast<std::ptrdiff_t>(kOpen.size()), 0));
        };
        if (!parsed) {
            *error = Where(name, lineOf(textOffset(parsed.offset))) + parsed.description();
            return false;
        }
        for (pugi::xml_node game : document.child("datafile").children()) {
            if (std::strcmp(game.name(), "game") != 0 && std::strcmp(game.name(), "machine") != 0) continue;
            fields.clear();
            // Only direct <rom> children of a game count. A missing attribute gives an empty text,
            // read as absent by TakeGame; only status exactly "baddump" marks a bad dump.
            for (pugi::xml_node node : game.children("rom")) {
                fields.push_back({node.attribute("name").value(), node.attribute("size").value(),
                                  node.attribute("crc").value(), node.attribute("sha1").value(),
                                  node.attribute("md5").value(), textOffset(node.offset_debug()),
                                  std::strcmp(node.attribute("status").value(), "baddump") == 0,
                                  node.attribute("serial").value()});
            }
            // A game's serial comes from its attribute, or else from a <serial> child element.
            const char* gameSerial = game.attribute("serial").value();
            if (*gameSerial == '\0') gameSerial = game.child_value("serial");
            TakeGame(name, game.attribute("name").value(), gameSerial, fields, lineOf, dat);
        }
        // After the last batch `to` is npos, which ends the loop.
        from = to;
    }
    return true;
}

// The clrmamepro text format: words, "quoted texts" and parentheses, as
// views of the text.
class Tokens {
public:
    // Blanks separate words, "(" and ")" are tokens of their own, and a quoted text runs to the
    // next double quote, newlines included, with no escapes.
    explicit Tokens(std::string_view text) : text_(text) {}
    // False at the end. `quoted` tells a quoted text from a word.
    bool Next(std::string_view* token, bool* quoted) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            line_ += text_[pos_] == '\n';
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;
        // The line where this token begins, which Line() reports.
        start_ = line_;
        *quoted = false;
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            *token = text_.substr(pos_, 1);
            ++pos_;
            return true;
        }
        if (c == '"') {
            // A quote never closed ends the tokens; Unterminated() tells this apart from the end
            // of the text.
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string_view::npos) {
                unterminated_ = true;
                return false;
            }
            *token = text_.substr(pos_ + 1, end - pos_ - 1);
            // Newlines inside a quoted text still advance the count, so later tokens get their
            // true lines.
            line_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                         text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            pos_ = end + 1;
            *quoted = true;
            return true;
        }
        const std::size_t begin = pos_;
        // A word ends at a blank or a parenthesis: "rom(" gives "rom" then "(".
        while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '(' && text_[pos_] != ')') {
            ++pos_;
        }
        *token = text_.substr(begin, pos_ - begin);
        return true;
    }
    std::size_t Line() const { return start_; }
    bool Unterminated() const { return unterminated_; }
    bool closed = false;  // the last item read ended its block with ")"

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t start_ = 1;
    bool unterminated_ = false;
};

// One "key value" or "key ( ... )" of the text format.
struct Item {
    std::string_view key;
    std::string_view value;
    std::vector<Item> children;
    bool block = false;
    std::size_t line = 0;
};

// One item: WORD ( VALUE | "(" items ")" ). `got` is false at the end of a
// block (a ")", inside one) or of the text (at the top).
bool ParseItem(Tokens& tokens, int depth, Item* item, bool* got, const std::string& name, std::string* error);

// items := { item }, up to a ")". `opened` is the line of the block's name,
// which names a block left open.
bool ParseItems(Tokens& tokens, int depth, std::size_t opened, std::vector<Item>* items, const std::string& name,
                std::string* error) {
    // Reads items until ParseItem gives none; then `closed` tells a ")" from the end of the text,
    // which leaves the block open. The flag is cleared so the enclosing block's reading starts
    // afresh.
    for (;;) {
        Item item;
        bool got = false;
        if (!ParseItem(tokens, depth, &item, &got, name, error)) return false;
        if (got) {
            items->push_back(std::move(item));
            continue;
        }
        if (tokens.closed) {
            tokens.closed = false;
            return true;
        }
        *error = Where(name, opened) + "unbalanced \"(\": this block is not closed";
        return false;
    }
}

// Three outcomes: false with `error` set; true with `got` false at a ")" or the end; true with
// `got` true and `item` filled.
bool ParseItem(Tokens& tokens, int depth, Item* item, bool* got, const std::string& name, std::string* error) {
    const bool inside = depth > 0;
    std::string_view token;
    bool quoted = false;
    *got = false;
    const auto fail = [&](const std::string& reason) {
        *error = Where(name, tokens.Line()) + reason;
        return false;
    };
    if (!tokens.Next(&token, &quoted)) {
        return tokens.Unterminated() ? fail("unterminated quoted text") : true;
    }
    // A ")" at depth 0 has no block to close.
    if (!quoted && token == ")") {
        if (!inside) return fail("unbalanced \")\"");
        tokens.closed = true;
        return true;
    }
    // A quoted text or "(" cannot start an item: keys are bare words.
    if (quoted || token == "(") return fail("\"" + std::string(token) + "\" where a name belongs");
    item->key = token;
    item->line = tokens.Line();
    if (!tokens.Next(&token, &quoted)) {
        if (tokens.Unterminated()) return fail("unterminated quoted text");
        // A name without a value at the very end is let go, as before; in
        // a block, the block is not closed.
        return true;
    }
    // A key right before a ")" has no value.
    if (!quoted && token == ")") return fail("\"" + std::string(item->key) + "\" without a value");
    if (!quoted && token == "(") {
        item->block = true;
        // Sixteen levels bound the depth of the recursion between ParseItems and ParseItem,
        // whatever number of "(" the text holds.
        if (depth >= 16) return fail("blocks nested too deep");
        if (!ParseItems(tokens, depth + 1, item->line, &item->children, name, error)) return false;
    } else {
        // A word or the inside of a quoted text, without its quotes.
        item->value = token;
    }
    *got = true;
    return true;
}

// True when the text begins as the text format does: a word, then "(".
bool OpensLikeClrMamePro(std::string_view text) {
    // Looks at the first two tokens only: "game (" passes, while XML, an empty text or a quoted
    // first token fails.
    Tokens tokens(text);
    std::string_view token;
    bool quoted = false;
    if (!tokens.Next(&token, &quoted) || quoted || token == "(" || token == ")") return false;
    return tokens.Next(&token, &quoted) && !quoted && token == "(";
}

// The text format, one top-level item at a time: a game is taken as soon as
// it is read, so memory stays near the text's own size.
bool ParseClrMamePro(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    if (!OpensLikeClrMamePro(text)) {
        *error = name + ": not a DAT file";
        return false;
    }
    Tokens tokens(text);
    bool anyDatBlock = false;
    std::vector<RomFields> fields;
    // Items here carry line numbers already, so lineOf gives them back unchanged.
    const auto lineOf = [](std::size_t line) { return line; };
    for (;;) {
        Item game;
        bool got = false;
        if (!ParseItem(tokens, 0, &game, &got, name, error)) return false;
        if (!got) break;
        // Top-level "key value" pairs are read and passed over.
        if (!game.block) continue;
        // Keys here are compared exactly, letter case included.
        if (game.key == "clrmamepro") {
            anyDatBlock = true;
            for (const Item& item : game.children) {
                if (!item.block && item.key == "name") dat->info.name = item.value;
                if (!item.block && item.key == "version") dat->info.version = item.value;
            }
            continue;
        }
        // Blocks of other names are read and passed over and do not count as DAT content.
        if (game.key != "game" && game.key != "machine" && game.key != "resource") continue;
        anyDatBlock = true;
        std::string_view gameName;
        std::string_view gameSerial;
        for (const Item& item : game.children) {
            if (!item.block && item.key == "name") gameName = item.value;
            if (!item.block && item.key == "serial") gameSerial = item.value;
        }
        fields.clear();
        for (const Item& rom : game.children) {
            if (!rom.block || rom.key != "rom") continue;
            RomFields& f = fields.emplace_back();
            f.where = rom.line;
            // Within a rom a field given more than once takes its last value; flags or status
            // "baddump" marks a bad dump.
            for (const Item& field : rom.children) {
                if (field.block) continue;
                if (field.key == "name") f.name = field.value;
                if (field.key == "size") f.size = field.value;
                if (field.key == "crc") f.crc = field.value;
                if (field.key == "sha1") f.sha1 = field.value;
                if (field.key == "md5") f.md5 = field.value;
                if (field.key == "serial") f.serial = field.value;
                if ((field.key == "flags" || field.key == "status") && field.value == "baddump") f.baddump = true;
            }
        }
        TakeGame(name, gameName, gameSerial, fields, lineOf, dat);
    }
    // A text that opens like the format but holds no clrmamepro, game, machine or resource block
    // is not taken as a DAT.
    if (!anyDatBlock) {
        *error = name + ": not a DAT file";
        return false;
    }
    return true;
}

}  // namespace

// Needs a name before the four-character extension, so ".dat" alone is not one; the extension is
// compared in any letter case.
bool IsDatName(std::string_view name) {
    if (name.size() < 5) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".dat" || end == ".xml";
}

std::vector<std::string> DatFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // With the error_code forms nothing throws: an unreadable folder gives no files. Only regular
    // files are listed, sorted by path so DATs load in a fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsDatName(name) && entry.is_regular_file(error)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Drops spaces and tabs and upper-cases the rest: "t-48073 -00" becomes "T-48073-00". Hyphens and
// other signs stay.
std::string NormalSerial(std::string_view code) {
    std::string out;
    for (char c : code) {
        if (c == ' ' || c == '\t') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Copies `text` into the current block, or into a new one of 1 MiB, or of the text's size when
// larger, when the rest of the current block is too small; that rest is then left unused. Blocks
// never move or grow, so the views handed out stay valid.
std::string_view StringPool::Keep(std::string_view text) {
    constexpr std::size_t kBlock = 1 << 20;
    // An empty text takes no room; its view points at a literal, so its data is not null.
    if (text.empty()) return std::string_view("", 0);
    if (size_ - used_ < text.size()) {
        size_ = std::max(kBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

void DatIndex::AddDat(DatInfo info, std::vector<DatRom> roms,
                      std::vector<std::pair<std::uint32_t, std::string_view>> serials, StringPool pool) {
    // This DAT's number, stored in each of its roms.
    const auto dat = static_cast<std::uint32_t>(dats_.size());
    StringPool normal;  // the serials as they are compared
    const std::size_t first = roms_.size();
    // The first DAT's vector is taken whole; later ones are appended, so the indices of earlier
    // roms never change.
    if (roms_.empty()) {
        roms_ = std::move(roms);
    } else {
        roms_.insert(roms_.end(), roms.begin(), roms.end());
    }
    byCrc_.reserve(roms_.size());
    for (std::size_t i = first; i < roms_.size(); ++i) {
        DatRom& rom = roms_[i];
        const auto index = static_cast<std::uint32_t>(i);
        rom.dat = dat;
        // byCrc_ is re-sorted below once this DAT's entries are in; sizes_ gathers every rom size
        // seen.
        byCrc_.emplace_back(rom.crc32, index);
        sizes_.insert(rom.size);
    }
    for (const auto& [rom, given] : serials) {
        // `rom` counts within this DAT; adding `first` makes it an index into roms_.
        const auto index = static_cast<std::uint32_t>(first + rom);
        // serials_ keeps each given text unsplit, in rom order; each DAT's indices follow the ones
        // before, so appending keeps it sorted as Serial's binary search needs.
        serials_.emplace_back(index, given);
        // A rom may give several serials, separated by commas.
        std::size_t from = 0;
        while (from < given.size()) {
            std::size_t comma = given.find(',', from);
            if (comma == std::string_view::npos) comma = given.size();
            const std::string serial = NormalSerial(given.substr(from, comma - from));
            // Keys are the normalised forms, kept in `normal`; an empty piece, as in "A,,B", adds
            // nothing.
            if (!serial.empty()) bySerial_.emplace_back(normal.Keep(serial), index);
            from = comma + 1;
        }
    }
    // Pairs sort by key, then by rom index, so equal keys list roms in the order they were added.
    std::sort(byCrc_.begin(), byCrc_.end());
    std::sort(bySerial_.begin(), bySerial_.end());
    // Both pools are kept for the life of the index, since roms_, serials_ and bySerial_ hold
    // views into them.
    pools_.push_back(std::move(pool));
    pools_.push_back(std::move(normal));
    dats_.push_back(std::move(info));
}

// Binary-searches bySerial_ for the normalised code and gathers every rom with that key.
std::vector<const DatRom*> DatIndex::WithSerial(std::string_view code) const {
    const std::string serial = NormalSerial(code);
    if (serial.empty()) return {};
    std::vector<std::uint32_t> found;
    const auto collect = [&](std::string_view key) {
        auto it = std::lower_bound(bySerial_.begin(), bySerial_.end(), std::pair<std::string_view, std::uint32_t>(key, 0));
        for (; it != bySerial_.end() && it->first == key; ++it) found.push_back(it->second);
    };
    collect(serial);
    // "T-48073-00" is also an entry of a serial given without its revision.
    const std::size_t dash = serial.rfind('-');
    // Only a final hyphen followed by exactly two digits counts: "T-48073-100" or "T-48073-0A" is
    // looked up as given only.
    if (dash != std::string::npos && dash + 3 == serial.size() && std::isdigit(static_cast<unsigned char>(serial[dash + 1])) &&
        std::isdigit(static_cast<unsigned char>(serial[dash + 2]))) {
        collect(std::string_view(serial).substr(0, dash));
    }
    // A rom found under both keys is listed once; results come in rom index order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const DatRom*> roms;
    for (std::uint32_t i : found) roms.push_back(&roms_[i]);
    return roms;
}

std::string_view DatIndex::Serial(const DatRom& rom) const {
    // `rom` must be an element of roms_: its index is its distance from the vector's start.
    const auto index = static_cast<std::uint32_t>(&rom - roms_.data());
    const auto it = std::lower_bound(serials_.begin(), serials_.end(), std::pair<std::uint32_t, std::string_view>(index, {}));
    // The serial text given for that rom, unsplit, or an empty view when it has none.
    return it != serials_.end() && it->first == index ? it->second : std::string_view();
}

std::vector<const DatRom*> DatIndex::Candidates(std::uint64_t size, std::uint32_t crc32) const {
    std::vector<const DatRom*> roms;
    // Sorted by CRC-32, then by rom: DAT order within a CRC-32.
    for (auto it = std::lower_bound(byCrc_.begin(), byCrc_.end(), std::pair<std::uint32_t, std::uint32_t>(crc32, 0));
         it != byCrc_.end() && it->first == crc32; ++it) {
        const DatRom& rom = roms_[it->second];
        // Entries here share the crc by construction; the size must match too, so a rom of the
        // same CRC-32 and another size is no candidate.
        if (rom.size == size && rom.crc32 == crc32) roms.push_back(&rom);
    }
    return roms;
}

bool ParseDat(const std::string& text, const std::string& name, DatIndex& index, std::string* error,
              std::vector<std::string>* warnings) {
    ParsedDat dat;
    // Leading whitespace is skipped; a first other byte of '<' means XML, anything else the text
    // format.
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    const bool xml = first < text.size() && text[first] == '<';
    // Room for every rom at once: a large DAT's rom list grown by doubling
    // would hold up to twice the room it needs.
    const std::string_view romTag = xml ? "<rom " : "rom (";
    std::size_t roms = 0;
    // Counts each occurrence of the tag text to size the reservation; matching text elsewhere
    // counts too, so the count is an estimate.
    for (std::size_t at = text.find(romTag); at != std::string::npos; at = text.find(romTag, at + romTag.size())) ++roms;
    dat.roms.reserve(roms);
    if (!(xml ? ParseXml(text, name, &dat, error) : ParseClrMamePro(text, name, &dat, error))) return false;
    dat.info.file = name;
    // Only a DAT parsed without error reaches the index; a failing one adds nothing, not even its
    // pool.
    index.AddDat(std::move(dat.info), std::move(dat.roms), std::move(dat.serials), std::move(dat.pool));
    // Warnings are appended after the index is updated; a null `warnings` drops them.
    if (warnings != nullptr) warnings->insert(warnings->end(), dat.warnings.begin(), dat.warnings.end());
    return true;
}

bool LoadDat(const std::string& path, DatIndex& index, std::string* error, std::vector<std::string>* warnings) {
    const ReadOnlyFile file(path.c_str());
    if (!file.IsOpen()) {
        *error = path + ": " + std::strerror(file.OpenError());
        return false;
    }
    // DATs over 256 MiB are refused before anything is read into memory.
    if (file.Length() > (256ull << 20)) {
        *error = path + ": larger than 256 MiB";
        return false;
    }
    std::string text(static_cast<std::size_t>(file.Length()), '\0');
    // A short read fails the whole load.
    if (file.ReadAt(0, text.data(), text.size()) != static_cast<std::int64_t>(text.size())) {
        *error = path + ": read error";
        return false;
    }
    return ParseDat(text, path, index, error, warnings);
}

}  // namespace tavrel
