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

std::uint64_t Key(std::uint64_t size, std::uint32_t crc32) { return (size << 32) ^ crc32 ^ (size >> 32); }

bool ParseHex(std::string_view text, std::uint8_t* out, std::size_t bytes) {
    if (text.size() == bytes * 2 + 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() != bytes * 2) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i * 2 + k])));
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
            else return false;
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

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

// Fills a rom from its size, crc and sha1 texts; false with a reason when one
// is missing or bad.
bool MakeRom(std::string game, std::string name, std::string_view size, std::string_view crc, std::string_view sha1,
             DatRom* rom, std::string* reason) {
    rom->game = std::move(game);
    rom->name = std::move(name);
    if (!ParseSize(size, &rom->size)) {
        *reason = size.empty() ? "rom without a size" : "bad size \"" + std::string(size) + "\"";
        return false;
    }
    std::uint8_t crcBytes[4];
    if (!ParseHex(crc, crcBytes, 4)) {
        *reason = crc.empty() ? "rom without a crc" : "bad crc \"" + std::string(crc) + "\"";
        return false;
    }
    rom->crc32 = (std::uint32_t{crcBytes[0]} << 24) | (std::uint32_t{crcBytes[1]} << 16) |
                 (std::uint32_t{crcBytes[2]} << 8) | crcBytes[3];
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

std::string Where(const std::string& name, std::size_t line) { return name + ":" + std::to_string(line) + ": "; }

std::size_t LineAt(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// What one DAT gives: its roms, its own name and version, and the games
// left out with the reason.
struct ParsedDat {
    std::vector<DatRom> roms;
    DatInfo info;
    std::vector<std::string> warnings;
};

// Takes one game's roms, or none with a warning when one of them is faulty.
// A rom without a CRC-32 is no fault: it was never dumped.
struct RomFields {
    std::string_view name, size, crc, sha1, md5;
    std::size_t line;
    bool baddump = false;
    std::string_view serial;
};
void TakeGame(const std::string& file, const std::string& game, std::string_view gameSerial,
              const std::vector<RomFields>& fields, ParsedDat* dat) {
    std::vector<DatRom> roms;
    for (const RomFields& f : fields) {
        if (f.crc.empty()) {
            ++dat->info.withoutCrc;
            continue;
        }
        DatRom rom;
        std::string reason;
        if (!MakeRom(game, std::string(f.name), f.size, f.crc, f.sha1, &rom, &reason)) {
            dat->warnings.push_back(Where(file, f.line) + reason + " (game \"" + game + "\" left out)");
            ++dat->info.faultyGames;
            return;
        }
        if (!f.md5.empty()) {
            std::array<std::uint8_t, 16> md5{};
            if (!ParseHex(f.md5, md5.data(), md5.size())) {
                dat->warnings.push_back(Where(file, f.line) + "bad md5 \"" + std::string(f.md5) + "\" (game \"" + game +
                                        "\" left out)");
                ++dat->info.faultyGames;
                return;
            }
            rom.md5 = md5;
        }
        rom.baddump = f.baddump;
        rom.serial = std::string(f.serial.empty() ? gameSerial : f.serial);
        roms.push_back(std::move(rom));
    }
    if (roms.empty()) return;
    ++dat->info.games;
    dat->info.roms += roms.size();
    for (DatRom& rom : roms) dat->roms.push_back(std::move(rom));
}

bool ParseXml(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        *error = Where(name, LineAt(text, static_cast<std::size_t>(parsed.offset))) + parsed.description();
        return false;
    }
    const pugi::xml_node datafile = document.child("datafile");
    if (!datafile) {
        *error = Where(name, 1) + "no <datafile> element";
        return false;
    }
    const pugi::xml_node header = datafile.child("header");
    dat->info.name = header.child_value("name");
    dat->info.version = header.child_value("version");
    std::vector<RomFields> fields;
    for (pugi::xml_node game : datafile.children()) {
        if (std::strcmp(game.name(), "game") != 0 && std::strcmp(game.name(), "machine") != 0) continue;
        fields.clear();
        for (pugi::xml_node node : game.children("rom")) {
            fields.push_back({node.attribute("name").value(), node.attribute("size").value(),
                              node.attribute("crc").value(), node.attribute("sha1").value(),
                              node.attribute("md5").value(),
                              LineAt(text, static_cast<std::size_t>(node.offset_debug())),
                              std::strcmp(node.attribute("status").value(), "baddump") == 0,
                              node.attribute("serial").value()});
        }
        const char* gameSerial = game.attribute("serial").value();
        if (*gameSerial == '\0') gameSerial = game.child_value("serial");
        TakeGame(name, game.attribute("name").value(), gameSerial, fields, dat);
    }
    return true;
}

// The clrmamepro text format: words, "quoted texts" and parentheses.
class Tokens {
public:
    explicit Tokens(const std::string& text) : text_(text) {}
    // False at the end. `quoted` tells a quoted text from a word.
    bool Next(std::string* token, bool* quoted) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            line_ += text_[pos_] == '\n';
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;
        start_ = line_;
        *quoted = false;
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            *token = std::string(1, c);
            ++pos_;
            return true;
        }
        if (c == '"') {
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string::npos) {
                unterminated_ = true;
                return false;
            }
            *token = text_.substr(pos_ + 1, end - pos_ - 1);
            for (std::size_t i = pos_; i < end; ++i) line_ += text_[i] == '\n';
            pos_ = end + 1;
            *quoted = true;
            return true;
        }
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != '(' &&
               text_[pos_] != ')') {
            ++pos_;
        }
        *token = text_.substr(begin, pos_ - begin);
        return true;
    }
    std::size_t Line() const { return start_; }
    bool Unterminated() const { return unterminated_; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t start_ = 1;
    bool unterminated_ = false;
};

// One "key value" or "key ( ... )" of the text format.
struct Item {
    std::string key;
    std::string value;
    std::vector<Item> children;
    bool block = false;
    std::size_t line = 0;
};

// items := { WORD ( VALUE | "(" items ")" ) }, up to a ")" (inside a block)
// or the end (at the top).
// `opened` is the line of the block's name, which names a block left open.
bool ParseItems(Tokens& tokens, int depth, std::size_t opened, std::vector<Item>* items, const std::string& name,
                std::string* error) {
    const bool inside = depth > 0;
    std::string token;
    bool quoted = false;
    const auto fail = [&](const std::string& reason) {
        *error = Where(name, tokens.Line()) + reason;
        return false;
    };
    while (tokens.Next(&token, &quoted)) {
        if (!quoted && token == ")") return inside ? true : fail("unbalanced \")\"");
        if (quoted || token == "(") return fail("\"" + token + "\" where a name belongs");
        Item item;
        item.key = token;
        item.line = tokens.Line();
        if (!tokens.Next(&token, &quoted)) break;
        if (!quoted && token == ")") return fail("\"" + item.key + "\" without a value");
        if (!quoted && token == "(") {
            item.block = true;
            if (depth >= 16) return fail("blocks nested too deep");
            if (!ParseItems(tokens, depth + 1, item.line, &item.children, name, error)) return false;
        } else {
            item.value = token;
        }
        items->push_back(std::move(item));
    }
    if (tokens.Unterminated()) return fail("unterminated quoted text");
    if (!inside) return true;
    *error = Where(name, opened) + "unbalanced \"(\": this block is not closed";
    return false;
}

// True when the text begins as the text format does: a word, then "(".
bool OpensLikeClrMamePro(const std::string& text) {
    Tokens tokens(text);
    std::string token;
    bool quoted = false;
    if (!tokens.Next(&token, &quoted) || quoted || token == "(" || token == ")") return false;
    return tokens.Next(&token, &quoted) && !quoted && token == "(";
}

bool ParseClrMamePro(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    if (!OpensLikeClrMamePro(text)) {
        *error = name + ": not a DAT file";
        return false;
    }
    Tokens tokens(text);
    std::vector<Item> top;
    if (!ParseItems(tokens, 0, 1, &top, name, error)) return false;
    const bool anyDatBlock = std::any_of(top.begin(), top.end(), [](const Item& item) {
        return item.block && (item.key == "clrmamepro" || item.key == "game" || item.key == "machine" ||
                              item.key == "resource");
    });
    if (!anyDatBlock) {
        *error = name + ": not a DAT file";
        return false;
    }
    std::vector<RomFields> fields;
    for (const Item& game : top) {
        if (game.block && game.key == "clrmamepro") {
            for (const Item& item : game.children) {
                if (!item.block && item.key == "name") dat->info.name = item.value;
                if (!item.block && item.key == "version") dat->info.version = item.value;
            }
        }
        if (!game.block || (game.key != "game" && game.key != "machine" && game.key != "resource")) continue;
        std::string gameName;
        std::string_view gameSerial;
        for (const Item& item : game.children) {
            if (!item.block && item.key == "name") gameName = item.value;
            if (!item.block && item.key == "serial") gameSerial = item.value;
        }
        fields.clear();
        for (const Item& rom : game.children) {
            if (!rom.block || rom.key != "rom") continue;
            RomFields& f = fields.emplace_back();
            f.line = rom.line;
            for (const Item& field : rom.children) {
                if (field.block) continue;
                if (field.key == "name") f.name = field.value;
                if (field.key == "size") f.size = field.value;
                if (field.key == "crc") f.crc = field.value;
                if (field.key == "sha1") f.sha1 = field.value;
                if (field.key == "serial") f.serial = field.value;
                if (field.key == "md5") f.md5 = field.value;
                if (field.key == "flags" && field.value == "baddump") f.baddump = true;
                if (field.key == "status" && field.value == "baddump") f.baddump = true;
            }
        }
        TakeGame(name, gameName, gameSerial, fields, dat);
    }
    return true;
}

}  // namespace

bool IsDatName(std::string_view name) {
    if (name.size() < 5) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".dat" || end == ".xml";
}

std::vector<std::string> DatFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsDatName(name) && entry.is_regular_file(error)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string NormalSerial(std::string_view code) {
    std::string out;
    for (char c : code) {
        if (c == ' ' || c == '\t') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

void DatIndex::Add(DatRom rom) {
    bySizeAndCrc_.emplace(Key(rom.size, rom.crc32), roms_.size());
    sizes_.insert(rom.size);
    // A rom may give several serials, separated by commas.
    std::size_t from = 0;
    while (from < rom.serial.size()) {
        std::size_t comma = rom.serial.find(',', from);
        if (comma == std::string::npos) comma = rom.serial.size();
        const std::string serial = NormalSerial(std::string_view(rom.serial).substr(from, comma - from));
        if (!serial.empty()) bySerial_.emplace(serial, roms_.size());
        from = comma + 1;
    }
    roms_.push_back(std::move(rom));
}

std::vector<const DatRom*> DatIndex::WithSerial(std::string_view code) const {
    const std::string serial = NormalSerial(code);
    std::vector<std::size_t> found;
    if (serial.empty()) return {};
    const auto collect = [&](const std::string& key) {
        const auto range = bySerial_.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
    };
    collect(serial);
    // "T-48073-00" is also an entry of a serial given without its revision.
    const std::size_t dash = serial.rfind('-');
    if (dash != std::string::npos && dash + 3 == serial.size() && std::isdigit(static_cast<unsigned char>(serial[dash + 1])) &&
        std::isdigit(static_cast<unsigned char>(serial[dash + 2]))) {
        collect(serial.substr(0, dash));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const DatRom*> roms;
    for (std::size_t i : found) roms.push_back(&roms_[i]);
    return roms;
}

std::vector<const DatRom*> DatIndex::Candidates(std::uint64_t size, std::uint32_t crc32) const {
    std::vector<std::size_t> found;
    const auto range = bySizeAndCrc_.equal_range(Key(size, crc32));
    for (auto it = range.first; it != range.second; ++it) {
        const DatRom& rom = roms_[it->second];
        if (rom.size == size && rom.crc32 == crc32) found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    std::vector<const DatRom*> roms;
    for (std::size_t i : found) roms.push_back(&roms_[i]);
    return roms;
}

bool ParseDat(const std::string& text, const std::string& name, DatIndex& index, std::string* error,
              std::vector<std::string>* warnings) {
    ParsedDat dat;
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    const bool xml = first < text.size() && text[first] == '<';
    if (!(xml ? ParseXml(text, name, &dat, error) : ParseClrMamePro(text, name, &dat, error))) return false;
    for (DatRom& rom : dat.roms) {
        rom.dat = index.Dats().size();
        index.Add(std::move(rom));
    }
    dat.info.file = name;
    index.AddInfo(std::move(dat.info));
    if (warnings != nullptr) warnings->insert(warnings->end(), dat.warnings.begin(), dat.warnings.end());
    return true;
}

bool LoadDat(const std::string& path, DatIndex& index, std::string* error, std::vector<std::string>* warnings) {
    const ReadOnlyFile file(path.c_str());
    if (!file.IsOpen()) {
        *error = path + ": " + std::strerror(file.OpenError());
        return false;
    }
    if (file.Length() > (256ull << 20)) {
        *error = path + ": larger than 256 MiB";
        return false;
    }
    std::string text(static_cast<std::size_t>(file.Length()), '\0');
    if (file.ReadAt(0, text.data(), text.size()) != static_cast<std::int64_t>(text.size())) {
        *error = path + ": read error";
        return false;
    }
    return ParseDat(text, path, index, error, warnings);
}

}  // namespace tavrel
