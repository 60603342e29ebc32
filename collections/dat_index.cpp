#include "collections/dat_index.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <tuple>
#include <unordered_map>

#include <sys/stat.h>

#include "analysis/read_only_file.h"
#include "collections/archive_reader.h"
#include "collections/dat_reading.h"
#include "collections/dat_text.h"

namespace tavrel {

namespace {

// A DAT larger than this is refused: the largest published are near half of it.
constexpr std::uint64_t kDatSizeLimit = 256ull << 20;

}  // namespace

namespace {

// A file name's last four bytes in lower case (".dat"), "" for a shorter
// name.
std::string LowerEnd(std::string_view name) {
    if (name.size() < 5) return {};
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end;
}

// A file's first 4 KiB, "" when it cannot be read.
std::string FileStart(const std::string& path) {
    const ReadOnlyFile file(path.c_str());
    if (!file.IsOpen()) return {};
    std::string start(4096, '\0');
    const std::int64_t got = file.ReadAt(0, start.data(), start.size());
    start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return start;
}

}  // namespace

bool IsDatName(std::string_view name) {
    const std::string end = LowerEnd(name);
    return end == ".dat" || end == ".xml";
}

bool IsTavrelFixdat(const std::string& path) {
    // Its header, as WriteFixdat writes it, is within its first bytes.
    const std::string start = FileStart(path);
    const std::size_t header = start.find("<header>");
    const std::size_t end = start.find("</header>");
    if (header == std::string::npos || end == std::string::npos) return false;
    const std::string_view text = std::string_view(start).substr(header, end - header);
    return text.find("<name>Fixdat of ") != std::string_view::npos &&
           text.find("<author>Tavrel</author>") != std::string_view::npos;
}

namespace {

// Why a path named as a DAT is no file to read: a FIFO, a device, a folder,
// a link to nothing or one that loops.
std::string NoDatFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        const std::string kind = NotAFileKind(path.c_str());
        return kind.empty() ? std::string() : kind + ", not a DAT file";
    }
    const int reason = errno;
    if (reason == ELOOP) return "a symbolic link that loops";
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return "a symbolic link to nothing";
    return std::strerror(reason);
}

}  // namespace

std::vector<std::string> DatFilesIn(const std::string& folder, std::vector<std::string>* fixdats,
                                    std::vector<std::pair<std::string, std::string>>* passedOver) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string path = entry.path().string();
        const bool dat = IsDatName(name);
        if (!dat && LowerEnd(name) != ".txt") continue;
        if (const std::string why = NoDatFile(path); !why.empty()) {
            // A .txt is a DAT only by its content: one that is no file is
            // none.
            if (dat && passedOver != nullptr) passedOver->emplace_back(path, why);
            continue;
        }
        // An SMDB list by its first line.
        if (!dat && !LooksLikeSmdb(FileStart(path))) continue;
        if (IsTavrelFixdat(path)) {
            if (fixdats != nullptr) fixdats->push_back(path);
            continue;
        }
        files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    if (fixdats != nullptr) std::sort(fixdats->begin(), fixdats->end());
    if (passedOver != nullptr) std::sort(passedOver->begin(), passedOver->end());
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

std::string SerialKey(std::string_view code) {
    std::string serial = NormalSerial(code);
    const std::size_t dash = serial.rfind('-');
    if (dash != std::string::npos && dash > 0 && dash + 3 == serial.size() &&
        std::isdigit(static_cast<unsigned char>(serial[dash + 1])) &&
        std::isdigit(static_cast<unsigned char>(serial[dash + 2]))) {
        serial.resize(dash);
    }
    return serial;
}

std::string_view StringPool::Keep(std::string_view text) {
    // Blocks grow from 4 KiB to 1 MiB: a pool of a few texts (one of many
    // small DATs) stays small.
    constexpr std::size_t kFirstBlock = 4 << 10;
    constexpr std::size_t kBlock = 1 << 20;
    if (text.empty()) return std::string_view("", 0);
    if (size_ - used_ < text.size()) {
        size_ = std::max(std::min(kBlock, std::max(kFirstBlock, size_ * 2)), text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

bool DatIndex::AddDat(DatInfo info, std::vector<DatRom> roms,
                      std::vector<std::pair<std::uint32_t, std::string_view>> serials, StringPool pool,
                      std::vector<ChipGame> chipGames, bool sortNow,
                      std::vector<std::pair<std::uint32_t, std::string_view>> setNames) {
    return Take(std::move(info), std::move(roms), std::move(serials), std::make_shared<const StringPool>(std::move(pool)),
                std::move(chipGames), sortNow, std::move(setNames));
}

namespace {

// Whether a DAT read from `file` came from `source`: the file itself, or
// a member of the archive it is ("ARCHIVE#MEMBER").
bool FromSource(std::string_view file, std::string_view source) {
    return file == source || (file.size() > source.size() && file.starts_with(source) && file[source.size()] == '#');
}

}  // namespace

bool DatIndex::LeftOutAny(std::string_view source) const {
    return std::any_of(leftOut_.begin(), leftOut_.end(), [&](const LeftOut& out) { return FromSource(out.file, source); });
}

std::size_t DatIndex::AddDatsOf(const DatIndex& other, std::string_view source) {
    std::size_t taken = 0;
    for (std::size_t dat = 0; dat < other.dats_.size(); ++dat) {
        const DatInfo& info = other.dats_[dat];
        if (!FromSource(info.file, source)) continue;
        const std::uint32_t first = other.firstRoms_[dat];
        const auto end = static_cast<std::uint32_t>(dat + 1 < other.dats_.size() ? other.firstRoms_[dat + 1] : other.roms_.size());
        std::vector<DatRom> roms(other.roms_.begin() + first, other.roms_.begin() + end);
        // The look-ups by rom, sorted by rom: this DAT's stretch of each.
        const auto within = [&](const std::vector<std::pair<std::uint32_t, std::string_view>>& byRom) {
            std::vector<std::pair<std::uint32_t, std::string_view>> own;
            auto it = std::lower_bound(byRom.begin(), byRom.end(), std::pair<std::uint32_t, std::string_view>(first, {}));
            for (; it != byRom.end() && it->first < end; ++it) own.emplace_back(it->first - first, it->second);
            return own;
        };
        std::vector<ChipGame> chipGames;
        for (const ChipGame& game : other.chipGames_) {
            if (game.firstRom < first || game.firstRom >= end) continue;
            chipGames.push_back(game);
            chipGames.back().firstRom -= first;
        }
        taken += Take(info, std::move(roms), within(other.serials_), other.pools_[dat], std::move(chipGames), false,
                      within(other.setNames_));
    }
    return taken;
}

bool DatIndex::Take(DatInfo info, std::vector<DatRom> roms, std::vector<std::pair<std::uint32_t, std::string_view>> serials,
                    std::shared_ptr<const StringPool> pool, std::vector<ChipGame> chipGames, bool sortNow,
                    std::vector<std::pair<std::uint32_t, std::string_view>> setNames) {
    // The same DAT again is left out: the same roms (the fingerprint is a
    // sum, so the roms' order is no matter), no SHA-1 or MD5 of one denied
    // by the other. A name and version say too little: a DAT edited by
    // hand, or a newer build under the old header, keeps them.
    info.fingerprint = Fingerprint(roms);
    for (auto [it, end] = byFingerprint_.equal_range(info.fingerprint); it != end; ++it) {
        if (dats_[it->second].roms == info.roms && !roms.empty() && SameDat(it->second, roms)) {
            leftOut_.push_back({info.file, it->second});
            return false;
        }
    }
    // Out of memory on the way, the index is left as it was.
    const Extent before = Now();
    try {
        AppendDat(std::move(info), std::move(roms), std::move(serials), std::move(pool), std::move(chipGames),
                  std::move(setNames));
        if (sortNow) SortLookups();
    } catch (...) {
        RollBack(before);
        throw;
    }
    return true;
}

namespace {

// Mixes one 64-bit value into a sum that does not depend on order.
std::uint64_t Mixed(std::uint64_t value) {
    std::uint64_t mix = value * 0x9E3779B97F4A7C15ull;
    mix ^= mix >> 29;
    return mix * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

std::uint64_t DatIndex::Fingerprint(const std::vector<DatRom>& roms) {
    std::uint64_t fingerprint = roms.size();
    for (const DatRom& rom : roms) {
        std::uint64_t checksum = rom.crc32;
        if (!rom.hasCrc && rom.sha1) std::memcpy(&checksum, rom.sha1->data(), sizeof checksum);
        if (!rom.hasCrc && !rom.sha1 && rom.md5) std::memcpy(&checksum, rom.md5->data(), sizeof checksum);
        fingerprint += Mixed(Mixed(rom.size << 32 ^ checksum) + rom.hasCrc);
    }
    return fingerprint;
}

bool DatIndex::SameDat(std::size_t dat, const std::vector<DatRom>& roms) {
    // The roms of both in one order: by size and CRC-32, then by their
    // strong digests (none first).
    const auto order = [](const DatRom* a, const DatRom* b) {
        return std::tie(a->size, a->crc32, a->hasCrc, a->sha1, a->md5) < std::tie(b->size, b->crc32, b->hasCrc, b->sha1, b->md5);
    };
    const std::uint32_t first = firstRoms_[dat];
    const std::size_t end = dat + 1 < firstRoms_.size() ? firstRoms_[dat + 1] : roms_.size();
    if (end - first != roms.size()) return false;
    std::vector<DatRom*> kept;
    std::vector<const DatRom*> given;
    for (std::size_t i = first; i < end; ++i) kept.push_back(&roms_[i]);
    for (const DatRom& rom : roms) given.push_back(&rom);
    std::sort(kept.begin(), kept.end(), order);
    std::sort(given.begin(), given.end(), order);
    // A SHA-1 or an MD5 that both give and that differ makes two DATs.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const DatRom& a = *kept[i];
        const DatRom& b = *given[i];
        if (a.size != b.size || a.crc32 != b.crc32 || a.hasCrc != b.hasCrc) return false;
        if (a.sha1 && b.sha1 && *a.sha1 != *b.sha1) return false;
        if (a.md5 && b.md5 && *a.md5 != *b.md5) return false;
    }
    // One DAT, the same whichever copy came first: what only the other
    // gives is kept too.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i]->sha1) kept[i]->sha1 = given[i]->sha1;
        if (!kept[i]->md5) kept[i]->md5 = given[i]->md5;
    }
    return true;
}

DatIndex::Extent DatIndex::Now() const {
    return {roms_.size(),    dats_.size(),     leftOut_.size(),  byCrc_.size(),    withoutCrc_.size(),
            serials_.size(), bySerial_.size(), setNames_.size(), chipGames_.size()};
}

void DatIndex::RollBack(const Extent& extent) {
    const bool datsRemoved = dats_.size() > extent.dats;
    roms_.resize(extent.roms);
    leftOut_.resize(extent.leftOut);
    // The look-ups hold only roms of the DATs kept, wherever sorting put
    // them: those of the DATs removed go.
    const auto kept = [&](std::uint32_t rom) { return rom < extent.roms; };
    std::erase_if(byCrc_, [&](const auto& entry) { return !kept(entry.second); });
    std::erase_if(withoutCrc_, [&](const auto& entry) { return !kept(entry.second); });
    std::erase_if(serials_, [&](const auto& entry) { return !kept(entry.first); });
    std::erase_if(bySerial_, [&](const auto& entry) { return !kept(entry.second); });
    std::erase_if(setNames_, [&](const auto& entry) { return !kept(entry.first); });
    std::erase_if(chipGames_, [&](const ChipGame& game) { return !kept(game.firstRom); });
    std::erase_if(byFingerprint_, [&](const auto& entry) { return entry.second >= extent.dats; });
    firstRoms_.resize(extent.dats);
    pools_.resize(extent.dats);
    normalPools_.resize(extent.dats);
    dats_.resize(extent.dats);
    if (!datsRemoved) return;
    sizes_.clear();
    for (const DatRom& rom : roms_) {
        if (!rom.chip && rom.hasCrc && rom.sizeKnown) sizes_.insert(rom.size);
    }
    // The names the DATs kept go by may have been those of namesakes.
    if (!displayNames_.empty()) SortLookups();
}

void DatIndex::AppendDat(DatInfo info, std::vector<DatRom> roms,
                         std::vector<std::pair<std::uint32_t, std::string_view>> serials,
                         std::shared_ptr<const StringPool> pool, std::vector<ChipGame> chipGames,
                         std::vector<std::pair<std::uint32_t, std::string_view>> setNames) {
    const auto dat = static_cast<std::uint32_t>(dats_.size());
    StringPool normal;  // the serials as they are compared
    std::set<std::uint64_t> sizes;  // merged into sizes_ last, when nothing can fail
    const std::size_t first = roms_.size();
    if (roms_.empty()) {
        roms_ = std::move(roms);
    } else {
        roms_.insert(roms_.end(), roms.begin(), roms.end());
    }
    for (std::size_t i = first; i < roms_.size(); ++i) {
        DatRom& rom = roms_[i];
        const auto index = static_cast<std::uint32_t>(i);
        rom.dat = dat;
        if (rom.chip) continue;
        if (rom.hasCrc) {
            byCrc_.emplace_back(rom.crc32, index);
            if (rom.sizeKnown) sizes.insert(rom.size);
        } else {
            withoutCrc_.emplace_back(rom.size, index);
        }
    }
    for (const auto& [rom, given] : serials) {
        const auto index = static_cast<std::uint32_t>(first + rom);
        serials_.emplace_back(index, given);
        // A rom may give several serials, separated by commas; past the
        // first kMostSerialsOfARom the rest are not looked up.
        std::size_t from = 0;
        for (std::size_t taken = 0; from < given.size() && taken < kMostSerialsOfARom;) {
            std::size_t comma = given.find(',', from);
            if (comma == std::string_view::npos) comma = given.size();
            const std::string serial = SerialKey(given.substr(from, comma - from));
            if (!serial.empty()) {
                bySerial_.emplace_back(normal.Keep(serial), index);
                ++taken;
            }
            from = comma + 1;
        }
    }
    for (const auto& [rom, name] : setNames) setNames_.emplace_back(static_cast<std::uint32_t>(first + rom), name);
    for (ChipGame& game : chipGames) {
        game.firstRom += static_cast<std::uint32_t>(first);
        chipGames_.push_back(std::move(game));
    }
    firstRoms_.push_back(static_cast<std::uint32_t>(first));
    pools_.push_back(std::move(pool));
    normalPools_.push_back(std::move(normal));
    if (dats_.size() == dats_.capacity()) dats_.reserve(std::max<std::size_t>(16, 2 * dats_.size()));
    byFingerprint_.emplace(info.fingerprint, dats_.size());
    dats_.push_back(std::move(info));  // reserved: cannot fail
    sizes_.merge(sizes);
}

void DatIndex::SortLookups() {
    // The names DATs go by: "name (version)", their file where two share
    // it. Made first: past them nothing that sorts can fail.
    const auto named = [](const DatInfo& info) {
        if (info.name.empty()) return info.file;
        return info.version.empty() ? info.name : info.name + " (" + info.version + ")";
    };
    std::unordered_map<std::string, std::size_t> uses;
    for (const DatInfo& info : dats_) ++uses[named(info)];
    std::vector<std::string> displayNames;
    displayNames.reserve(dats_.size());
    for (const DatInfo& info : dats_) {
        const std::string name = named(info);
        displayNames.push_back(uses[name] > 1 ? info.file : name);
    }
    std::stable_sort(chipGames_.begin(), chipGames_.end(),
                     [](const ChipGame& a, const ChipGame& b) { return a.size < b.size; });
    std::sort(byCrc_.begin(), byCrc_.end());
    std::sort(withoutCrc_.begin(), withoutCrc_.end());
    std::sort(bySerial_.begin(), bySerial_.end());
    displayNames_.swap(displayNames);
}

std::string DatIndex::DisplayName(std::size_t dat) const {
    return dat < displayNames_.size() ? displayNames_[dat] : std::string();
}

std::vector<const DatRom*> DatIndex::WithSerial(std::string_view code) const {
    const std::string key = SerialKey(code);
    if (key.empty()) return {};
    std::vector<std::uint32_t> found;
    auto it = std::lower_bound(bySerial_.begin(), bySerial_.end(), std::pair<std::string_view, std::uint32_t>(key, 0));
    for (; it != bySerial_.end() && it->first == key; ++it) found.push_back(it->second);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const DatRom*> roms;
    for (std::uint32_t i : found) roms.push_back(&roms_[i]);
    return roms;
}

std::string_view DatIndex::Serial(const DatRom& rom) const {
    const auto index = static_cast<std::uint32_t>(&rom - roms_.data());
    const auto it = std::lower_bound(serials_.begin(), serials_.end(), std::pair<std::uint32_t, std::string_view>(index, {}));
    return it != serials_.end() && it->first == index ? it->second : std::string_view();
}

std::string_view DatIndex::SetName(const DatRom& rom) const {
    const auto index = static_cast<std::uint32_t>(&rom - roms_.data());
    const auto it = std::lower_bound(setNames_.begin(), setNames_.end(), std::pair<std::uint32_t, std::string_view>(index, {}));
    return it != setNames_.end() && it->first == index ? it->second : std::string_view();
}

std::vector<const DatRom*> DatIndex::Candidates(std::uint64_t size, std::uint32_t crc32) const {
    std::vector<const DatRom*> roms;
    // Sorted by CRC-32, then by rom: DAT order within a CRC-32.
    for (auto it = std::lower_bound(byCrc_.begin(), byCrc_.end(), std::pair<std::uint32_t, std::uint32_t>(crc32, 0));
         it != byCrc_.end() && it->first == crc32; ++it) {
        const DatRom& rom = roms_[it->second];
        if ((rom.size == size || !rom.sizeKnown) && rom.crc32 == crc32) roms.push_back(&rom);
    }
    return roms;
}

std::vector<const ChipGame*> DatIndex::ChipGamesOfSize(std::uint64_t size) const {
    std::vector<const ChipGame*> games;
    auto it = std::lower_bound(chipGames_.begin(), chipGames_.end(), size,
                               [](const ChipGame& game, std::uint64_t value) { return game.size < value; });
    for (; it != chipGames_.end() && it->size == size; ++it) games.push_back(&*it);
    return games;
}

std::vector<const DatRom*> DatIndex::WholeCandidates(std::uint64_t size, std::uint32_t crc32) const {
    std::vector<const DatRom*> roms = Candidates(size, crc32);
    const auto it = std::lower_bound(withoutCrc_.begin(), withoutCrc_.end(), std::pair<std::uint64_t, std::uint32_t>(size, 0));
    if (it == withoutCrc_.end() || it->first != size) return roms;
    for (auto at = it; at != withoutCrc_.end() && at->first == size; ++at) roms.push_back(&roms_[at->second]);
    std::sort(roms.begin(), roms.end());  // the roms are in DAT order in roms_
    return roms;
}

namespace {

// Why a DAT of no game to verify with is refused: how many games it has,
// and why the first of those left out was.
Phrase NothingToVerify(const ParsedDat& dat) {
    if (dat.gamesSeen == 0) return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "no game in this DAT"));
    const Phrase games = dat.gamesSeen == 1
                             ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "1 game"))
                             : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1 games"), {std::to_string(dat.gamesSeen)});
    Phrase counted = dat.info.unmatchableGames == 0
                         ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "no game has a size and a checksum (%1 read)"), {games})
                         : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "no game has a size and a checksum (%1 read; %2 "
                                                                      "of them chips that cannot be matched)"),
                                      {games, std::to_string(dat.info.unmatchableGames)});
    const auto first = std::find_if(dat.faults.begin(), dat.faults.end(),
                                    [](const ParsedDat::FaultGroup& group) { return !group.lines.empty(); });
    if (first == dat.faults.end()) return counted;
    return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1; the first left out: %2"), {std::move(counted), first->lines.front()});
}

// What a DAT read says: one line for each reason, its first game and how
// many more; and every game named (as far as they are kept).
DatSaid Notes(const ParsedDat& dat) {
    DatSaid said;
    for (const ParsedDat::FaultGroup& group : dat.faults) {
        const auto more = [&group](Phrase line, std::size_t count) {
            if (group.others) {
                return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1, and %2 more games left out for other reasons"),
                                  {line, std::to_string(count)});
            }
            if (count == 1) {
                return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1, and 1 more game left out for the same reason"), {line});
            }
            return Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1, and %2 more games left out for the same reason"),
                              {line, std::to_string(count)});
        };
        const Phrase& first = group.lines.front();
        (group.blocking ? said.faults : said.unmatchable).push_back(group.count > 1 ? more(first, group.count - 1) : first);
        if (!group.blocking) continue;
        for (std::size_t i = 0; i < group.lines.size(); ++i) {
            const bool last = i + 1 == group.lines.size();
            said.everyFault.push_back(last && group.count > group.lines.size()
                                          ? more(group.lines[i], group.count - group.lines.size())
                                          : group.lines[i]);
        }
    }
    return said;
}

// Reading holds memory near the text's own size; past what the machine has,
// the DAT is refused rather than the program ended: `read` (a DAT's
// decoding, reading, notes and place in the index) throws, the index is
// left as it was, and `error` says why.
template <typename Read>
bool RefusedOutOfMemory(const std::string& name, Phrase* error, const Read& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        *error = In(name, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not read: out of memory")));
        return false;
    }
}

// One DAT as read, added to the index unless it is one already there or
// has no game to verify with.
bool TakeParsedDat(ParsedDat dat, const std::string& name, DatIndex& index, Phrase* error, DatSaid* notes,
                   bool sortNow) {
    // A DAT that verifies nothing is not taken for one that does.
    if (dat.info.games == 0) {
        *error = In(name, NothingToVerify(dat));
        return false;
    }
    dat.info.file = name;
    DatSaid said;
    if (notes != nullptr) {
        said = Notes(dat);
        // Room made first: once the DAT is in the index, nothing fails.
        notes->faults.reserve(notes->faults.size() + said.faults.size());
        notes->everyFault.reserve(notes->everyFault.size() + said.everyFault.size());
        notes->unmatchable.reserve(notes->unmatchable.size() + said.unmatchable.size());
    }
    index.AddDat(std::move(dat.info), std::move(dat.roms), std::move(dat.serials), std::move(dat.pool),
                 std::move(dat.chipGames), sortNow, std::move(dat.setNames));
    if (notes == nullptr) return true;
    for (auto [from, to] : {std::pair{&said.faults, &notes->faults}, std::pair{&said.everyFault, &notes->everyFault},
                            std::pair{&said.unmatchable, &notes->unmatchable}}) {
        for (Phrase& phrase : *from) to->push_back(std::move(phrase));
    }
    return true;
}

// One DAT's text, already read: decoded to UTF-8, read in its format and
// added to the index unless it is one already there.
bool ParseDatText(std::string bytes, const std::string& name, DatIndex& index, Phrase* error, DatSaid* notes,
                  bool sortNow) {
    std::string text;
    Phrase why;
    if (!DecodeDatText(std::move(bytes), &text, &why)) {
        *error = In(name, why);
        return false;
    }
    // A DAT is text: a NUL byte says a file given by mistake (an image, an
    // archive of another kind).
    if (text.find('\0') != std::string::npos) {
        *error = NotADat(name);
        return false;
    }
    ParsedDat dat;
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    const bool xml = first < text.size() && text[first] == '<';
    // Room for every rom at once: a large DAT's rom list grown by doubling
    // would hold up to twice the room it needs.
    const bool smdb = !xml && LooksLikeSmdb(text);
    const std::string_view romTag = xml ? "<rom " : smdb ? "\n" : "rom (";
    std::size_t roms = 0;
    for (std::size_t at = text.find(romTag); at != std::string::npos; at = text.find(romTag, at + romTag.size())) ++roms;
    try {
        dat.roms.reserve(roms + (smdb ? 1 : 0));
    } catch (const std::bad_alloc&) {
    }
    std::vector<ParsedDat> lists;
    const bool read = xml    ? ParseXmlDat(text, name, &dat, error, &lists)
                      : smdb ? ParseSmdbDat(text, name, &dat, error)
                             : ParseClrMameProDat(text, name, &dat, error);
    if (!read) return false;
    text = std::string();
    if (lists.empty()) return TakeParsedDat(std::move(dat), name, index, error, notes, sortNow);
    // Each list of several is a DAT of its own; the file is refused
    // when none of them has a game to verify with.
    bool any = false;
    Phrase firstWhy;
    const DatIndex::Extent before = index.Now();
    try {
        for (ParsedDat& list : lists) {
            const std::string listName = name + "#" + (list.listName.empty() ? list.info.name : list.listName);
            Phrase why;
            if (TakeParsedDat(std::move(list), listName, index, &why, notes, false)) {
                any = true;
            } else if (firstWhy.empty()) {
                firstWhy = why;
            } else if (notes != nullptr) {
                notes->faults.push_back(why);
                notes->everyFault.push_back(why);
            }
        }
        if (sortNow) index.SortLookups();
    } catch (...) {
        index.RollBack(before);
        throw;
    }
    if (any && !firstWhy.empty() && notes != nullptr) {
        notes->faults.push_back(firstWhy);
        notes->everyFault.push_back(firstWhy);
    }
    if (!any) *error = firstWhy;
    return any;
}

// The DATs inside an archive, as their publishers ship them: each .dat or
// .xml member read as a DAT named "archive#member".
bool LoadArchivedDats(const ReadOnlyFile& file, const std::string& path, DatIndex& index, Phrase* error,
                      DatSaid* notes) {
    bool any = false;
    std::size_t dats = 0;
    std::vector<Phrase> faults;
    ArchiveCallbacks callbacks;
    callbacks.limits.member = kDatSizeLimit;
    callbacks.member = [&](const std::string& member, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
        if (!IsDatName(member)) return;
        ++dats;
        const std::string name = MemberRowName(path, member);
        Phrase fault;
        if (RefusedOutOfMemory(name, &fault, [&] {
                return ParseDatText(std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size)),
                                    name, index, &fault, notes, false);
            })) {
            any = true;
        } else {
            faults.push_back(fault);
        }
    };
    callbacks.problem = [&](const std::string& member, bool archiveItself, const std::string& reason) {
        // The archive reader's own words.
        faults.push_back(In(archiveItself ? path : MemberRowName(path, member), reason));
    };
    const bool read = ReadArchive(file, path, callbacks);
    // Many DATs of one archive are sorted into the look-ups once.
    index.SortLookups();
    if (!read) {
        *error = NotADat(path);
        return false;
    }
    if (dats == 0 && faults.empty()) {
        faults.push_back(In(path, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "no .dat or .xml file in this archive"))));
    }
    if (!any) {
        *error = faults.front();
        faults.erase(faults.begin());
    }
    if (notes != nullptr) {
        notes->faults.insert(notes->faults.end(), faults.begin(), faults.end());
        notes->everyFault.insert(notes->everyFault.end(), faults.begin(), faults.end());
    }
    return any;
}

bool LoadOpenDat(const ReadOnlyFile& file, const std::string& path, DatIndex& index, Phrase* error, DatSaid* notes) {
    return RefusedOutOfMemory(path, error, [&] {
        if (LooksLikeArchive(file)) return LoadArchivedDats(file, path, index, error, notes);
        if (file.Length() > kDatSizeLimit) {
            *error = In(path, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "larger than 256 MiB")));
            return false;
        }
        std::string text(static_cast<std::size_t>(file.Length()), '\0');
        if (file.ReadAt(0, text.data(), text.size()) != static_cast<std::int64_t>(text.size())) {
            *error = In(path, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "read error")));
            return false;
        }
        return ParseDatText(std::move(text), path, index, error, notes, true);
    });
}

// The English of a load said in phrases, added to `notes`.
bool InEnglish(bool loaded, const Phrase& error, const DatSaid& said, std::string* errorText, DatNotes* notes) {
    try {
        if (!loaded) *errorText = error.English();
        if (notes == nullptr) return loaded;
        DatNotes english = said.English();
        for (auto [from, to] : {std::pair{&english.faults, &notes->faults}, std::pair{&english.everyFault, &notes->everyFault},
                                std::pair{&english.unmatchable, &notes->unmatchable}}) {
            to->insert(to->end(), std::make_move_iterator(from->begin()), std::make_move_iterator(from->end()));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory for the words alone: the DAT is read or not as the
        // load said.
        if (!loaded) *errorText = "not read: out of memory";
    }
    return loaded;
}

}  // namespace

DatNotes DatSaid::English() const {
    DatNotes notes;
    const auto english = [](const std::vector<Phrase>& phrases, std::vector<std::string>* out) {
        for (const Phrase& phrase : phrases) out->push_back(phrase.English());
    };
    english(faults, &notes.faults);
    english(everyFault, &notes.everyFault);
    english(unmatchable, &notes.unmatchable);
    return notes;
}

bool ParseDat(const std::string& text, const std::string& name, DatIndex& index, std::string* error,
              DatNotes* notes) {
    Phrase why;
    DatSaid said;
    const bool loaded =
        RefusedOutOfMemory(name, &why, [&] { return ParseDatText(text, name, index, &why, &said, true); });
    return InEnglish(loaded, why, said, error, notes);
}

bool LoadDat(const std::string& path, DatIndex& index, Phrase* error, DatSaid* said) {
    const ReadOnlyFile file(path.c_str());
    if (!file.IsOpen()) {
        const int reason = file.OpenError();
        *error = In(path, reason == ENODEV ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not a regular file"))
                                           : Phrase(std::string(std::strerror(reason))));
        return false;
    }
    return LoadOpenDat(file, path, index, error, said);
}

bool LoadDat(const std::string& path, DatIndex& index, std::string* error, DatNotes* notes) {
    Phrase why;
    DatSaid said;
    return InEnglish(LoadDat(path, index, &why, &said), why, said, error, notes);
}

bool LoadDat(const ReadOnlyFile& file, const std::string& path, DatIndex& index, std::string* error,
             DatNotes* notes) {
    Phrase why;
    DatSaid said;
    return InEnglish(LoadOpenDat(file, path, index, &why, &said), why, said, error, notes);
}

}  // namespace tavrel
