// A load of DAT files starts from the load before it: a file that load read
// and that is unchanged on disk gives its DATs as they were read, and the
// index so made answers every question as one read whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/diagnostics.h"
#include "collections/dat_files.h"
#include "tests/archive_fixture.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::TempDir;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string XmlDat(const std::string& name, const std::string& version, const std::string& games) {
    return "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>" + name + "</name><version>" + version +
           "</version></header>\n" + games + "</datafile>\n";
}

std::string XmlGame(const std::string& name, std::uint64_t size, const std::string& crc, const std::string& extra = "") {
    return "<game name=\"" + name + "\"><rom name=\"" + name + ".bin\" size=\"" + std::to_string(size) + "\" crc=\"" +
           crc + "\"" + extra + "/></game>\n";
}

// A software list of one game on two byte-wide chips, with its serial.
std::string ChipList() {
    const Bytes lane0(0x400, 0x11);
    const Bytes lane1(0x400, 0x22);
    const auto rom = [](const std::string& name, const Bytes& chip, const std::string& offset) {
        return "<rom name=\"" + name + "\" size=\"" + std::to_string(chip.size()) + "\" crc=\"" +
               testing::Crc32Hex(chip) + "\" offset=\"" + offset + "\" loadflag=\"load16_byte\"/>";
    };
    return "<?xml version=\"1.0\"?>\n<softwarelist name=\"megadriv\" description=\"Cartridges\">\n"
           "<software name=\"board\"><description>Board</description><info name=\"serial\" value=\"T-12345\"/>"
           "<part name=\"cart\" interface=\"megadriv_cart\"><dataarea name=\"rom\" width=\"16\" endianness=\"big\" "
           "size=\"2048\">" +
           rom("a.u1", lane0, "0") + rom("a.u2", lane1, "1") + "</dataarea></part></software>\n</softwarelist>\n";
}

// Everything an index answers, as text: its DATs, each rom and what each
// look-up gives for it, the chip games, the DATs left out.
std::string Describe(const DatIndex& index) {
    std::ostringstream out;
    const auto at = [&](const DatRom* rom) { return rom - index.Roms().data(); };
    for (std::size_t d = 0; d < index.Dats().size(); ++d) {
        const DatInfo& info = index.Dats()[d];
        out << "dat " << d << " " << index.DisplayName(d) << " | " << info.file << " | " << info.name << " | " << info.version
            << " | games " << info.games << " roms " << info.roms << " faulty " << info.faultyGames << " without "
            << info.withoutCrc << " unmatchable " << info.unmatchableGames << "\n";
    }
    for (const DatRom& rom : index.Roms()) {
        out << at(&rom) << " " << rom.game << "/" << rom.name << " " << rom.size << " " << rom.crc32 << " dat " << rom.dat
            << " game " << rom.gameIndex << " sha1 " << rom.sha1.has_value() << " chip " << rom.chip << " serial '"
            << index.Serial(rom) << "' set '" << index.SetName(rom) << "' candidates";
        for (const DatRom* same : index.WholeCandidates(rom.size, rom.crc32)) out << " " << at(same);
        out << " by serial";
        for (const DatRom* same : index.WithSerial(index.Serial(rom))) out << " " << at(same);
        for (const ChipGame* game : index.ChipGamesOfSize(rom.size)) out << " chip game at " << game->firstRom;
        out << "\n";
    }
    for (const ChipGame* game : index.ChipGamesOfSize(0x800)) {
        out << "chip game " << game->firstRom << " " << game->places.size() << "\n";
    }
    for (const std::uint64_t size : index.DistinctSizes()) out << "size " << size << "\n";
    for (const DatIndex::LeftOut& left : index.LeftOutDats()) out << "left out " << left.file << " as " << left.sameAs << "\n";
    return out.str();
}

std::vector<bool> ReadNow(const DatFilesLoad& load) {
    std::vector<bool> read;
    for (const DatFileRead& file : load.files) read.push_back(file.readNow);
    return read;
}

class DatFilesLoads : public ::testing::Test {
protected:
    void SetUp() override {
        SetDiagnosticStream(nullptr);
        a = dir.Write("a.dat", Text(XmlDat("Alpha", "1", XmlGame("one", 0x20000, "11111111", " serial=\"T-1\"") +
                                                            XmlGame("two", 0x40000, "22222222") +
                                                            XmlGame("shared", 0x8000, "33333333"))));
        ASSERT_TRUE(testing::WriteArchive(
            (dir.path() / "b.zip").string(), "zip",
            {{"b1.dat", Text("clrmamepro ( name \"Beta\" version 2 )\ngame ( name \"three\" rom ( name three.bin size "
                             "131072 crc 44444444 ) )\ngame ( name \"shared\" rom ( name shared.bin size 32768 crc "
                             "33333333 ) )\n")},
             {"b2.xml", Text(XmlDat("Gamma", "3", XmlGame("four", 0x10000, "55555555")))}}));
        b = (dir.path() / "b.zip").string();
        c = dir.Write("c.xml", Text(ChipList()));
        faulty = dir.Write("faulty.dat", Text(XmlDat("Faulty", "4", XmlGame("five", 0x20000, "66666666") +
                                                                         XmlGame("bad", 0x20000, "nothex"))));
    }

    // The index `paths` make read whole.
    std::string Fresh(const std::vector<std::string>& paths) const {
        return Describe(*LoadDatFiles(paths, nullptr).index);
    }

    TempDir dir;
    std::string a, b, c, faulty;
};

// Adding and removing files, in any place: only a file the last load did
// not read is read, and the index is the one reading them all would make.
TEST_F(DatFilesLoads, KeptDatsAnswerAsDatsReadWhole) {
    const struct {
        const char* what;
        std::vector<std::string> first, then;
        std::vector<bool> readNow;
    } cases[] = {
        {"one added", {a, b}, {a, b, c}, {false, false, true}},
        {"the archive removed from the middle", {a, b, c}, {a, c}, {false, false}},
        {"the first removed", {a, b, c}, {b, c}, {false, false}},
        {"all removed", {a, b}, {}, {}},
        {"one refused before, asked again", {a, (dir.path() / "none.dat").string()}, {a, (dir.path() / "none.dat").string()},
         {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_unique<DatFilesLoad>(LoadDatFiles(c.first, nullptr));
        const DatFilesLoad then = LoadDatFiles(c.then, first.get());
        first.reset();  // the texts the kept DATs share outlive the load they were read by
        EXPECT_EQ(ReadNow(then), c.readNow);
        EXPECT_EQ(Describe(*then.index), Fresh(c.then));
    }
    EXPECT_FALSE(LoadDatFiles({c}, nullptr).index->ChipGamesOfSize(0x800).empty()) << "the chip game is in the fixture";
}

// A file changed on disk since it was read is read again; a DAT left out
// as the same as another is read again when that one goes, and taken.
TEST_F(DatFilesLoads, ChangedFilesAndLeftOutDatsAreReadAgain) {
    const DatFilesLoad first = LoadDatFiles({a, c}, nullptr);
    const auto stamp = std::filesystem::last_write_time(a);
    dir.Write("a.dat", Text(XmlDat("Alpha", "9", XmlGame("one", 0x20000, "77777777"))));
    std::filesystem::last_write_time(a, stamp + std::chrono::seconds(1));
    const DatFilesLoad changed = LoadDatFiles({a, c}, &first);
    EXPECT_EQ(ReadNow(changed), (std::vector<bool>{true, false}));
    EXPECT_EQ(changed.index->Dats()[0].version, "9");
    EXPECT_EQ(Describe(*changed.index), Fresh({a, c}));

    const std::string copy = (dir.path() / "copy.dat").string();
    std::filesystem::copy_file(a, copy);
    const DatFilesLoad both = LoadDatFiles({a, copy, c}, &changed);
    ASSERT_EQ(both.index->LeftOutDats().size(), 1u);
    const DatFilesLoad without = LoadDatFiles({copy, c}, &both);
    EXPECT_EQ(ReadNow(without), (std::vector<bool>{true, false}));
    EXPECT_TRUE(without.index->LeftOutDats().empty());
    EXPECT_EQ(Describe(*without.index), Fresh({copy, c}));
}

// What reading a file said (games left out) stays with it in later loads,
// said by the load that read it.
TEST_F(DatFilesLoads, WhatReadingSaidIsKept) {
    const DatFilesLoad first = LoadDatFiles({faulty}, nullptr);
    ASSERT_EQ(first.files.size(), 1u);
    ASSERT_FALSE(first.files[0].notes.faults.empty());
    const DatFilesLoad then = LoadDatFiles({faulty, a}, &first);
    EXPECT_FALSE(then.files[0].readNow);
    EXPECT_EQ(then.files[0].notes.English().faults, first.files[0].notes.English().faults);
    EXPECT_EQ(then.index->Dats()[0].faultyGames, 1u);
}

}  // namespace
}  // namespace tavrel
