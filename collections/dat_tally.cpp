/*
 * Matches found files against the roms of the loaded DATs and reports what is missing. Row records
 * a hit for each rom a file matched, and Games, FoundGames and FoundRoms read those hits against
 * dats_.Roms(), where the roms of one game sit next to each other. The games that Games returns
 * feed MissingRomRecords for a table. They also feed DatsWithMissingRoms, FixdatFileNames and
 * WriteFixdatFile, which together write one fixdat per DAT. WriteFixdat streams its XML to a FILE
 * one game at a time.
 */
#include "collections/dat_tally.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "analysis/phrase.h"
#include "collections/dat_text.h"
#include <pugixml.hpp>

namespace tavrel {

namespace {

// Lower case, two digits per byte, high nibble first: {0x1A, 0x0B} gives "1a0b".
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// Lets pugixml print nodes straight to a FILE, so no document text is held in memory.
class FileWriter : public pugi::xml_writer {
public:
    explicit FileWriter(std::FILE* out) : out_(out) {}
    // The result of fwrite is not checked here; WriteFixdatFile learns of a failed write from
    // ferror afterwards.
    void write(const void* data, size_t size) override { std::fwrite(data, 1, size, out_); }

private:
    std::FILE* out_;
};

}  // namespace

void DatTally::Row(std::string_view fileName, std::span<const std::uint32_t> roms) {
    // A file that matched no rom takes no slot in files_.
    if (roms.empty()) return;
    const auto file = static_cast<std::uint32_t>(files_.size());
    files_.emplace_back(fileName);
    for (std::uint32_t rom : roms) {
        // Rom indexes past dats_.Size() are dropped and are not kept as hits.
        if (rom < dats_.Size()) hits_.emplace_back(rom, file);
    }
}

std::vector<DatTally::Game> DatTally::Games() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits = hits_;
    // Sorting by rom alone, stably, lines the hits up with the walk over roms below, so a single
    // forward pass finds each rom's hits.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto hit = hits.begin();
    std::vector<Game> games;
    std::vector<std::uint32_t> files;  // the game's, as found
    const auto finish = [&] {
        // Called before each new game and once at the end. The files gathered so far belong to
        // games.back(); they are sorted and deduplicated, so a file matching several roms is
        // listed once.
        if (games.empty()) return;
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        for (std::uint32_t file : files) games.back().files.push_back(files_[file]);
        files.clear();
    };
    const std::vector<DatRom>& roms = dats_.Roms();
    for (std::size_t i = 0; i < roms.size(); ++i) {
        const DatRom& rom = roms[i];
        // A new game starts wherever the DAT or the game index changes between neighbouring roms.
        if (games.empty() || games.back().dat != rom.dat || games.back().roms.front()->gameIndex != rom.gameIndex) {
            finish();
            Game& game = games.emplace_back();
            game.dat = rom.dat;
            game.name = rom.game;
            game.setName = dats_.SetName(rom);
        }
        games.back().roms.push_back(&rom);
        bool found = false;
        // Every hit with this rom's index is consumed here. Hits of lower indexes were already
        // consumed, since both sequences run in order.
        for (; hit != hits.end() && hit->first == i; ++hit) {
            files.push_back(hit->second);
            found = true;
        }
        // A rom with no hit counts as absent, even when other roms of its game were found.
        if (!found) games.back().absent.push_back(&rom);
    }
    finish();
    return games;
}

std::vector<std::size_t> DatTally::FoundGames() const {
    std::vector<std::size_t> found(dats_.Dats().size(), 0);
    std::vector<bool> present(dats_.Size(), false);
    for (const auto& [rom, file] : hits_) present[rom] = true;
    const std::vector<DatRom>& roms = dats_.Roms();
    // A game's roms follow one another.
    for (std::size_t i = 0; i < roms.size();) {
        // end moves to one past the last rom of this game, using the same grouping as Games.
        std::size_t end = i + 1;
        while (end < roms.size() && roms[end].dat == roms[i].dat && roms[end].gameIndex == roms[i].gameIndex) ++end;
        bool complete = true;
        // A game counts as found only when every one of its roms was hit: a game of 3 roms with 2
        // hits adds nothing.
        for (std::size_t k = i; k < end; ++k) complete = complete && present[k];
        // DAT numbers beyond the list of DATs are skipped, so found is never indexed out of range.
        if (complete && roms[i].dat < found.size()) ++found[roms[i].dat];
        i = end;
    }
    return found;
}

std::vector<std::size_t> DatTally::FoundRoms() const {
    std::vector<std::size_t> found(dats_.Dats().size(), 0);
    std::vector<bool> present(dats_.Size(), false);
    for (const auto& [rom, file] : hits_) {
        // A rom hit by several files is counted once.
        if (present[rom]) continue;
        present[rom] = true;
        const std::uint32_t dat = dats_.Roms()[rom].dat;
        if (dat < found.size()) ++found[dat];
    }
    return found;
}

// The report's headings; the window shows them translated (context
// "MissingGames") and copies them as they stand.
const char* const kMissingColumnTitles[kMissingColumnCount] = {
    QT_TRANSLATE_NOOP("MissingGames", "DAT"),   QT_TRANSLATE_NOOP("MissingGames", "Game"),
    QT_TRANSLATE_NOOP("MissingGames", "ROM"),   QT_TRANSLATE_NOOP("MissingGames", "Size"),
    QT_TRANSLATE_NOOP("MissingGames", "CRC32"), QT_TRANSLATE_NOOP("MissingGames", "SHA1")};

std::vector<std::vector<std::string>> MissingRomRecords(const DatIndex& dats, const std::vector<DatTally::Game>& games) {
    std::vector<std::vector<std::string>> records;
    // Room for eight hex digits and the terminating zero.
    char crc[9];
    for (const DatTally::Game& game : games) {
        for (const DatRom* rom : game.absent) {
            std::snprintf(crc, sizeof crc, "%08X", rom->crc32);
            // One record per absent rom, in the column order of kMissingColumnTitles. An unknown
            // size, crc or sha1 gives an empty string, and the crc is written in upper case here.
            records.push_back({dats.DisplayName(game.dat), game.Label(), std::string(rom->name),
                               rom->sizeKnown ? std::to_string(rom->size) : "", rom->hasCrc ? crc : "",
                               rom->sha1 ? Hex(rom->sha1->data(), rom->sha1->size()) : ""});
        }
    }
    return records;
}

void WriteFixdat(std::FILE* out, const DatIndex& dats, std::size_t dat, const std::vector<DatTally::Game>& games) {
    // Written a game at a time: the memory a fixdat takes is one game's,
    // however many games it holds. The text is what one document of them
    // all saved with tabs would be.
    FileWriter writer(out);
    const auto print = [&](const pugi::xml_node& node) {
        // Printing at depth 1 with a tab indent places each node one level inside <datafile>, as
        // it would sit in a single saved document.
        node.print(writer, "\t", pugi::format_default, pugi::encoding_utf8, 1);
    };
    // The declaration and the root element are written by hand, because each node is printed from
    // a document of its own.
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datafile>\n", out);
    const DatInfo& source = dats.Dats()[dat];
    // A DAT without a name is called by its file.
    const std::string named = source.name.empty() ? source.file : source.name;
    {
        pugi::xml_document document;
        pugi::xml_node header = document.append_child("header");
        header.append_child("name").text() = XmlSafe("Fixdat of " + named).c_str();
        header.append_child("description").text() = XmlSafe("What the collection lacks of " + dats.DisplayName(dat)).c_str();
        if (!source.version.empty()) header.append_child("version").text() = XmlSafe(source.version).c_str();
        header.append_child("author").text() = "Tavrel";
        print(header);
    }
    char crc[9];
    for (const DatTally::Game& game : games) {
        // Only this DAT's games that lack something are written, although games holds the games of
        // every DAT.
        if (game.dat != dat || game.absent.empty()) continue;
        // A fresh document per game releases that game's nodes before the next one is built.
        pugi::xml_document document;
        // A software goes by its short name, as MAME keeps its set.
        const std::string name = XmlSafe(game.setName.empty() ? game.name : game.setName);
        pugi::xml_node node = document.append_child("game");
        node.append_attribute("name") = name.c_str();
        node.append_child("description").text() = XmlSafe(game.name).c_str();
        for (const DatRom* rom : game.absent) {
            pugi::xml_node entry = node.append_child("rom");
            entry.append_attribute("name") = XmlSafe(rom->name).c_str();
            if (rom->sizeKnown) entry.append_attribute("size") = std::to_string(rom->size).c_str();
            // The crc text is formatted for every rom, but the attribute is written only when the
            // DAT gave a crc; here it is lower case.
            std::snprintf(crc, sizeof crc, "%08x", rom->crc32);
            if (rom->hasCrc) entry.append_attribute("crc") = crc;
            if (rom->md5) entry.append_attribute("md5") = Hex(rom->md5->data(), rom->md5->size()).c_str();
            if (rom->sha1) entry.append_attribute("sha1") = Hex(rom->sha1->data(), rom->sha1->size()).c_str();
            const std::string_view serial = dats.Serial(*rom);
            if (!serial.empty()) entry.append_attribute("serial") = XmlSafe(serial).c_str();
        }
        print(node);
    }
    std::fputs("</datafile>\n", out);
}

std::string FixdatFileName(const DatIndex& dats, std::size_t dat) {
    const DatInfo& source = dats.Dats()[dat];
    std::string name;
    if (source.name.empty() || dats.DisplayName(dat) == source.file) {
        // No name of its own, or one another DAT shares: its file's name.
        const std::size_t slash = source.file.find_last_of("/#");
        // Takes the part after the last '/' or '#': "dats/sl.xml#megadriv" gives "megadriv", and
        // "dats/nes.dat" gives "nes.dat", which then becomes "nes".
        name = source.file.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::size_t dot = name.rfind('.');
        // The check dot > 0 keeps a name that is only an extension, such as ".dat", whole.
        if (dot != std::string::npos && dot > 0) name.resize(dot);
        // A name shared with another DAT is kept but told apart by the file: "Nintendo [nes]".
        if (!source.name.empty()) name = source.name + " [" + name + "]";
    } else {
        name = source.name;
    }
    // With name "NES" and version "1.2", the result becomes "NES (1.2) (fixdat).xml".
    if (!source.version.empty()) name += " (" + source.version + ")";
    name += " (fixdat).xml";
    // Characters that file systems or shells take otherwise.
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and the characters reserved on common file systems become '_'. Bytes of
        // 0x80 and above, including UTF-8, are kept.
        if (byte < 0x20 || byte == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) c = '_';
    }
    // A leading '.' would hide the file on Unix-like systems, and a leading '-' would read as an
    // option to shell commands. name is never empty here, because it always ends in "
    // (fixdat).xml".
    if (name.front() == '.' || name.front() == '-') name.insert(name.begin(), '_');
    // A name longer than file systems take (255 bytes) loses the end of
    // what comes before " (fixdat).xml", at a character's boundary.
    static constexpr std::string_view kEnd = " (fixdat).xml";
    static constexpr std::size_t kLongest = 255;
    if (name.size() > kLongest) {
        // Keeping 239 bytes makes the name, with "..." and kEnd added, exactly 255 bytes long.
        std::size_t keep = kLongest - kEnd.size() - 3;  // room for "..."
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name = name.substr(0, keep) + "..." + std::string(kEnd);
    }
    return name;
}

std::vector<std::string> FixdatFileNames(const DatIndex& dats, const std::vector<std::size_t>& which) {
    std::vector<std::string> names;
    std::set<std::string> taken;  // lower case: some file systems compare names so
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (std::size_t dat : which) {
        const std::string name = FixdatFileName(dats, dat);
        std::string distinct = name;
        // Names that clash, compared in lower case, get a number before " (fixdat).xml", counting
        // up from 2: a second "NES (fixdat).xml" becomes "NES (2) (fixdat).xml". Each try is
        // rebuilt from the first name, so the numbers do not pile up.
        for (int n = 2; taken.count(lower(distinct)) != 0; ++n) {
            const std::size_t end = name.size() - std::string_view(" (fixdat).xml").size();
            distinct = name.substr(0, end) + " (" + std::to_string(n) + ")" + name.substr(end);
        }
        taken.insert(lower(distinct));
        names.push_back(std::move(distinct));
    }
    return names;
}

bool WriteFixdatFile(const std::string& path, bool replace, const DatIndex& dats, std::size_t dat,
                     const std::vector<DatTally::Game>& games, int* error) {
    // Without replace, O_EXCL makes open fail with EEXIST when the file already exists, so nothing
    // is overwritten unasked.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0) {
        *error = errno;
        return false;
    }
    std::FILE* out = ::fdopen(descriptor, "w");
    if (out == nullptr) {
        *error = errno;
        ::close(descriptor);
        return false;
    }
    WriteFixdat(out, dats, dat, games);
    *error = std::ferror(out) != 0 ? (errno != 0 ? errno : EIO) : 0;
    // fclose also closes the descriptor. Its failure, such as a write error that shows up only at
    // close, is reported only when no earlier error was recorded.
    if (std::fclose(out) != 0 && *error == 0) *error = errno;
    return *error == 0;
}

std::vector<std::size_t> DatsWithMissingRoms(const std::vector<DatTally::Game>& games) {
    std::vector<std::size_t> dats;
    for (const DatTally::Game& game : games) {
        // Lists each DAT that has at least one absent rom once, sorted by index.
        if (!game.absent.empty() && std::find(dats.begin(), dats.end(), game.dat) == dats.end()) dats.push_back(game.dat);
    }
    std::sort(dats.begin(), dats.end());
    return dats;
}

}  // namespace tavrel
