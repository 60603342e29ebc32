#include "collections/dat_tally.h"

#include <cstdio>
#include <pugixml.hpp>

namespace tavrel {

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

class FileWriter : public pugi::xml_writer {
public:
    explicit FileWriter(std::FILE* out) : out_(out) {}
    void write(const void* data, size_t size) override { std::fwrite(data, 1, size, out_); }

private:
    std::FILE* out_;
};

}  // namespace

void DatTally::Row(std::string_view fileName, std::string_view datColumn) {
    // "Ok(<game>)": the game's name is all between the first "(" and the last ")".
    if (datColumn.size() < 4 || datColumn.substr(0, 3) != "Ok(" || datColumn.back() != ')') return;
    found_[std::string(datColumn.substr(3, datColumn.size() - 4))].emplace_back(fileName);
}

std::vector<DatTally::Game> DatTally::Games() const {
    std::vector<Game> games;
    for (const DatRom& rom : dats_.Roms()) {
        if (games.empty() || games.back().dat != rom.dat || games.back().name != rom.game) {
            Game& game = games.emplace_back();
            game.dat = rom.dat;
            game.name = rom.game;
            const auto found = found_.find(std::string(rom.game));
            if (found != found_.end()) game.files = found->second;
        }
        games.back().roms.push_back(&rom);
    }
    return games;
}

std::vector<std::size_t> DatTally::FoundGames() const {
    std::vector<std::size_t> found(dats_.Dats().size(), 0);
    const DatRom* previous = nullptr;
    for (const DatRom& rom : dats_.Roms()) {
        // A game's roms follow one another: each game is looked up once.
        if (previous != nullptr && previous->dat == rom.dat && previous->game == rom.game) continue;
        previous = &rom;
        if (found_.count(std::string(rom.game)) != 0 && rom.dat < found.size()) ++found[rom.dat];
    }
    return found;
}

const char* const kMissingColumnTitles[kMissingColumnCount] = {"DAT", "Game", "ROM", "Size", "CRC32", "SHA1"};

std::vector<std::vector<std::string>> MissingRomRecords(const DatIndex& dats, const std::vector<DatTally::Game>& games) {
    std::vector<std::vector<std::string>> records;
    char crc[9];
    for (const DatTally::Game& game : games) {
        for (const DatRom* rom : game.roms) {
            std::snprintf(crc, sizeof crc, "%08X", rom->crc32);
            records.push_back({DatName(dats.Dats()[game.dat]), game.name, std::string(rom->name),
                               std::to_string(rom->size), crc, rom->sha1 ? Hex(rom->sha1->data(), rom->sha1->size()) : ""});
        }
    }
    return records;
}

std::string DatName(const DatInfo& dat) { return dat.name.empty() ? dat.file : dat.name; }

void WriteFixdat(std::FILE* out, const DatIndex& dats, const std::vector<DatTally::Game>& games) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node datafile = document.append_child("datafile");
    pugi::xml_node header = datafile.append_child("header");
    std::string names;
    for (const DatInfo& dat : dats.Dats()) names += (names.empty() ? "" : ", ") + DatName(dat);
    header.append_child("name").text() = ("Fixdat of " + names).c_str();
    header.append_child("description").text() = ("What the collection lacks of " + names).c_str();
    header.append_child("author").text() = "Tavrel";
    char crc[9];
    for (const DatTally::Game& game : games) {
        pugi::xml_node node = datafile.append_child("game");
        node.append_attribute("name") = game.name.c_str();
        node.append_child("description").text() = game.name.c_str();
        for (const DatRom* rom : game.roms) {
            pugi::xml_node entry = node.append_child("rom");
            entry.append_attribute("name") = std::string(rom->name).c_str();
            entry.append_attribute("size") = std::to_string(rom->size).c_str();
            std::snprintf(crc, sizeof crc, "%08x", rom->crc32);
            entry.append_attribute("crc") = crc;
            if (rom->md5) entry.append_attribute("md5") = Hex(rom->md5->data(), rom->md5->size()).c_str();
            if (rom->sha1) entry.append_attribute("sha1") = Hex(rom->sha1->data(), rom->sha1->size()).c_str();
            const std::string_view serial = dats.Serial(*rom);
            if (!serial.empty()) entry.append_attribute("serial") = std::string(serial).c_str();
        }
    }
    FileWriter writer(out);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace tavrel
