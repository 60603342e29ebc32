// DAT files of known good dumps: both formats, their faults, and the DAT
// column of images in every layout and inside archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <openssl/sha.h>

#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "analysis/read_only_file.h"
#include "collections/dat_index.h"
#include "collections/dat_verdict.h"
#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "tests/archive_fixture.h"
#include "tests/listing_fakes.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::TempDir;
using testing::VectorSink;

std::string Crc32Hex(const Bytes& bytes) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X",
                  static_cast<unsigned>(~Crc32Update(bytes.data(), static_cast<std::int64_t>(bytes.size()), 0xFFFFFFFFu)));
    return text;
}

std::string Sha1Hex(const Bytes& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(bytes.data(), bytes.size(), digest);
    return Hex(digest, sizeof digest);
}

TEST(DatFiles, BothFormatsAreRead) {
    const std::string xml = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile>
<datafile>
  <header><name>Test set</name></header>
  <game name="Alpha (World)"><description>Alpha</description>
    <rom name="Alpha (World).md" size="131072" crc="0a1B2c3D" sha1="00112233445566778899aabbccddeeff00112233"/>
  </game>
  <machine name="Beta"><rom name="Beta.bin" size="4" crc="12345678"/></machine>
</datafile>)dat";
    const std::string text = R"dat(clrmamepro (
	name "Test set"
	description "with ( parentheses ) in a text"
)

game (
	name "Gamma (Japan)"
	description "Gamma"
	rom ( name "Gamma (Japan).md" size 524288 crc 89ABCDEF md5 00000000000000000000000000000000 sha1 FFEEDDCCBBAA99887766554433221100FFEEDDCC )
)
game ( name "Delta" rom ( name Delta.bin size 4 crc 12345678 ) )
)dat";
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat(xml, "x.xml", index, &error)) << error;
    ASSERT_TRUE(ParseDat(text, "y.dat", index, &error)) << error;
    EXPECT_EQ(index.Size(), 4u);
    auto alpha = index.Candidates(131072, 0x0A1B2C3D);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0]->game, "Alpha (World)");
    ASSERT_TRUE(alpha[0]->sha1);
    EXPECT_EQ(Hex(alpha[0]->sha1->data(), 20), "00112233445566778899aabbccddeeff00112233");
    auto gamma = index.Candidates(524288, 0x89ABCDEF);
    ASSERT_EQ(gamma.size(), 1u);
    EXPECT_EQ(gamma[0]->game, "Gamma (Japan)");
    EXPECT_EQ(gamma[0]->name, "Gamma (Japan).md");
    // Two games with the same bytes: the first in DAT order first.
    auto same = index.Candidates(4, 0x12345678);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0]->game, "Beta");
    EXPECT_EQ(same[1]->game, "Delta");
    EXPECT_TRUE(index.Candidates(4, 0x12345679).empty());
    EXPECT_TRUE(index.Candidates(5, 0x12345678).empty());
}

// DATs as publishers write them: a fault inside one game leaves that game
// out, named with its line, and keeps the rest; roms never dumped (no CRC-32)
// are left out and counted; "0x" hexadecimal is read; the DAT's own name and
// version are kept.
TEST(DatFiles, OneFaultyGameLeavesTheRest) {
    const std::string good = "game (\n name \"Good\"\n rom ( name g size 4 crc 0x0000ABCD )\n)\n";
    struct Case {
        std::string game;
        std::string warning;  // after "d:"; empty for none
    } cases[] = {
        {"game (\n name \"A\"\n rom ( name a crc 12345678 )\n)", "4: rom without a size (game \"A\" left out)"},
        {"game (\n name \"A\"\n rom ( name a size 4 crc 1234567G )\n)", "4: bad crc \"1234567G\""},
        {"game (\n rom ( name a size 4 crc 123 )\n)", "3: bad crc \"123\""},
        {"game (\n rom ( name a size -4 crc 12345678 )\n)", "3: bad size \"-4\""},
        {"game (\n rom ( name a size 4 crc 12345678 sha1 xyz )\n)", "3: bad sha1 \"xyz\""},
        {"game (\n name \"A\"\n rom ( name a size 4 flags nodump )\n)", ""},
    };
    for (const Case& c : cases) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        const std::vector<std::string>& warnings = notes.faults;
        ASSERT_TRUE(ParseDat("clrmamepro ( name \"Sys\" version 2024 )\n" + c.game + "\n" + good, "d", index,
                             &error, &notes))
            << c.game << error;
        EXPECT_EQ(index.Size(), 1u) << c.game;
        EXPECT_EQ(index.Candidates(4, 0xABCD).size(), 1u) << "the other game is kept";
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            EXPECT_EQ(index.Dats()[0].withoutCrc, 1u);
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.game;
            EXPECT_EQ(warnings[0].rfind("d:" + c.warning, 0), 0u) << warnings[0];
            EXPECT_EQ(index.Dats()[0].faultyGames, 1u);
        }
        EXPECT_EQ(index.Dats()[0].name, "Sys");
        EXPECT_EQ(index.Dats()[0].version, "2024");
    }
    // The same in Logiqx XML: a nodump rom beside a good one, a bad game.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>Sega - Mega Drive</name><version>20240101</version></header>\n"
        "<game name=\"Half\"><rom name=\"a\" size=\"4\" crc=\"0x12345678\"/><rom name=\"b\" size=\"4\" "
        "status=\"nodump\"/></game>\n"
        "<game name=\"Bad\">\n<rom name=\"c\" size=\"x\" crc=\"12345678\"/></game>\n</datafile>\n";
    DatIndex index;
    std::string error;
    DatNotes notes;
    const std::vector<std::string>& warnings = notes.faults;
    ASSERT_TRUE(ParseDat(xml, "x.xml", index, &error, &notes)) << error;
    EXPECT_EQ(warnings, (std::vector<std::string>{"x.xml:6: bad size \"x\" (game \"Bad\" left out)"}));
    ASSERT_EQ(index.Candidates(4, 0x12345678).size(), 1u);
    EXPECT_EQ(index.Candidates(4, 0x12345678)[0]->game, "Half");
    const DatInfo& info = index.Dats()[0];
    EXPECT_EQ(info.name, "Sega - Mega Drive");
    EXPECT_EQ(info.version, "20240101");
    EXPECT_EQ(info.games, 1u);
    EXPECT_EQ(info.withoutCrc, 1u);
    EXPECT_EQ(info.faultyGames, 1u);
}

// A DAT that cannot be read as a DAT at all is named with the line of the
// fault and adds nothing.
TEST(DatFiles, FaultsNameTheirLine) {
    const std::string hugeName(100000, 'n');
    struct Case {
        std::string text;
        std::string error;  // what the message starts with, after "d:"
    } cases[] = {
        {"\ngame (\n name \"A\"\n rom ( name a size 4 crc 12345678 )\n", "2: unbalanced \"(\": this block"},
        {"game ( name \"A\" )\n)\n", "2: unbalanced \")\""},
        {"game ( name \"A\n", "1: unterminated quoted text"},
        {"game ( name )", "1: \"name\" without a value"},
        {"\"text\" ( )", " not a DAT file"},
        {"This folder holds the DATs of 2024.\n", " not a DAT file"},
        {"", " not a DAT file"},
        {"name ( key value )\n", " not a DAT file"},
        {"game ( name \"A\" ) \"text\" ( )", "1: \"text\" where a name belongs"},
        {std::string(40, 'a') + " (" + std::string(20, '\n') + "x ( y 1 )", "1: unbalanced \"(\""},
        {"a ( b ( c ( d ( e ( f ( g ( h ( i ( j ( k ( l ( m ( n ( o ( p ( q ( r ( s ( ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) )", "1: blocks nested too deep"},
        {"<datafile>\n<game name=\"a\">\n<rom name=\"a\" size=\"4\" crc=\"12345678\">\n</datafile>", "4: "},
        {"<other/>", "1: not a DAT file: <other> is none of <datafile>, <mame>, <softwarelist> and <softwarelists>"},
        {"\x7f" "ELF\x02\x01\x01\0\0\0 (", " not a DAT file"},
        {std::string("\0\0\0\0SEGA GENESIS    ( game", 24), " not a DAT file"},
    };
    for (const Case& c : cases) {
        DatIndex index;
        std::string error;
        EXPECT_FALSE(ParseDat(c.text, "d", index, &error)) << c.text;
        EXPECT_EQ(error.rfind("d:" + c.error, 0), 0u) << error;
        EXPECT_TRUE(index.Empty());
    }
    // A huge name and duplicate entries are no fault.
    DatIndex index;
    std::string error;
    const std::string rom = "game ( name \"" + hugeName + "\" rom ( name x size 4 crc 12345678 ) )\n";
    EXPECT_TRUE(ParseDat(rom + rom, "d", index, &error)) << error;
    EXPECT_EQ(index.Candidates(4, 0x12345678).size(), 2u);
    EXPECT_EQ(index.Candidates(4, 0x12345678)[0]->game, hugeName);
}

class DatVerification : public ::testing::Test {
protected:
    void SetUp() override {
        SetDiagnosticStream(nullptr);
        testing::HeaderFields fields;
        fields.overseasTitle = "VERIFIED GAME";
        rom = testing::MakeRom(0x40000, fields, 77);
        other = testing::MakeRom(0x20000, {}, 78);
        altered = rom;
        altered[0x1234] ^= 0x01;
    }
    void TearDown() override { SetDiagnosticStream(stdout); }

    // A DAT naming `rom` (with its SHA-1) and `other` (without one).
    std::string Dat(const std::string& sha1) const {
        return "<datafile>\n<game name=\"Verified (World)\">\n<rom name=\"v.md\" size=\"" + std::to_string(rom.size()) +
               "\" crc=\"" + Crc32Hex(rom) + "\" sha1=\"" + sha1 + "\"/>\n</game>\n<game name=\"Other\">\n<rom name=\"o.md\" size=\"" +
               std::to_string(other.size()) + "\" crc=\"" + Crc32Hex(other) + "\"/>\n</game>\n</datafile>\n";
    }

    Bytes rom, other, altered;
};

// The plain image of every layout is the ROM itself.
TEST_F(DatVerification, PlainImageOfEveryLayout) {
    for (int layout = 1; layout <= 6; ++layout) {
        const Bytes encoded = testing::EncodeLayout(rom, layout);
        auto bytes = std::make_unique<unsigned char[]>(encoded.size());
        std::memcpy(bytes.get(), encoded.data(), encoded.size());
        const ReadOnlyFile file(std::move(bytes), encoded.size());
        const PlainDigests digests = PlainImageDigests(file, layout);
        EXPECT_EQ(digests.size, rom.size()) << layout;
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", digests.crc32);
        EXPECT_EQ(crc, Crc32Hex(rom)) << layout;
        const Sha1 sha1 = PlainImageSha1(file, layout);
        EXPECT_EQ(Hex(sha1.data(), 20), Sha1Hex(rom)) << layout;
    }
}

// Lengths that are not whole 16 KiB blocks: MD halves give all of both
// halves (each half is half the data; an odd last byte belongs to neither),
// so a good dump stored that way matches as it does plain, but for that odd
// byte: a file with more than the dump is an overdump, never Ok.
TEST_F(DatVerification, PlainImageOfUnevenLengths) {
    for (const std::size_t length : {std::size_t{0x3A6F90}, std::size_t{0x20000 + 0x1F0}, std::size_t{0x8001}}) {
        testing::HeaderFields fields;
        fields.overseasTitle = "UNEVEN";
        const Bytes image = testing::MakeRom(length, fields, 91);
        for (int layout : {1, 3, 4, 5}) {
            const bool md = layout == 3 || layout == 5;
            // The odd last byte of an MD file is part of neither half.
            const Bytes plain(image.begin(), image.begin() + static_cast<long>(md ? length & ~std::size_t{1} : length));
            const Bytes encoded = testing::EncodeLayout(image, layout);
            auto bytes = std::make_unique<unsigned char[]>(encoded.size());
            std::memcpy(bytes.get(), encoded.data(), encoded.size());
            const ReadOnlyFile file(std::move(bytes), encoded.size());
            const PlainDigests digests = PlainImageDigests(file, layout);
            EXPECT_EQ(digests.size, plain.size()) << length << " layout " << layout;
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08X", digests.crc32);
            EXPECT_EQ(crc, Crc32Hex(plain)) << length << " layout " << layout;
            EXPECT_EQ(Hex(PlainImageSha1(file, layout).data(), 20), Sha1Hex(plain)) << length << " layout " << layout;
            // And so the DAT column says Ok, or Overdump for the odd byte.
            const std::string dat = "<datafile><game name=\"Uneven\"><rom name=\"u\" size=\"" +
                                    std::to_string(plain.size()) + "\" crc=\"" + Crc32Hex(plain) + "\" sha1=\"" +
                                    Sha1Hex(plain) + "\"/></game></datafile>";
            DatIndex index;
            std::string error;
            ASSERT_TRUE(ParseDat(dat, "u.xml", index, &error)) << error;
            const bool leftOver = md && length % 2 == 1;
            const DatVerdict verdict = VerifyAgainstDats(file, layout, index);
            EXPECT_EQ(verdict.text, leftOver ? "Overdump(Uneven)" : "Ok(Uneven)") << length << " layout " << layout;
            EXPECT_EQ(verdict.roms.size(), leftOver ? 0u : 1u) << length << " layout " << layout;
        }
    }
}

// The same game is Ok in all six layouts and inside an archive; a copy with
// one byte changed, or bytes whose size and CRC-32 match but SHA-1 does not,
// are Unknown.
TEST_F(DatVerification, TheDatColumn) {
    TempDir dir;
    for (int layout = 1; layout <= 6; ++layout) {
        dir.Write("layout" + std::to_string(layout) + ".bin", testing::EncodeLayout(rom, layout));
    }
    dir.Write("other.bin", other);
    dir.Write("altered.bin", altered);
    ASSERT_TRUE(testing::WriteArchive((dir.path() / "zipped.zip").string(), "zip",
                                      {{"in.smd", testing::EncodeLayout(rom, 2)}}));
    const std::string datPath = dir.Write("set.xml.txt", [&] {
        const std::string text = Dat(Sha1Hex(rom));
        return Bytes(text.begin(), text.end());
    }());
    DatIndex dats;
    std::string error;
    ASSERT_TRUE(LoadDat(datPath, dats, &error)) << error;

    for (unsigned jobs : {1u, 2u}) {
        FolderState state;
        state.CurrentFolder = dir.path().string();
        state.Dats = &dats;
        VectorSink sink;
        CancelFlag cancel{0};
        PosixDirectoryEnumerator directories;
        ScanWorker(state, directories, sink, cancel, nullptr, {}, jobs);
        std::map<std::string, std::string> dat;
        for (const auto& row : sink.rows) dat[row.cells[0]] = row.cells[kDatColumn];
        for (int layout = 1; layout <= 6; ++layout) {
            EXPECT_EQ(dat["layout" + std::to_string(layout) + ".bin"], "Ok(Verified (World))") << layout;
        }
        EXPECT_EQ(dat["zipped.zip#in.smd"], "Ok(Verified (World))");
        EXPECT_EQ(dat["other.bin"], "Ok(Other)") << "a DAT without SHA-1 matches by size and CRC-32";
        EXPECT_EQ(dat["altered.bin"], "Unknown");
    }

    // Size and CRC-32 alone are not enough where the DAT gives a SHA-1.
    DatIndex wrongSha1;
    ASSERT_TRUE(ParseDat(Dat(std::string(40, '0')), "w", wrongSha1, &error)) << error;
    FolderState state;
    state.Dats = &wrongSha1;
    VectorSink sink;
    HandleDroppedFiles(state, sink, {(dir.path() / "layout3.bin").string()});
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].cells[kDatColumn], "Unknown");
}

TEST_F(DatVerification, TheReportToolAddsTheColumnOnlyWithADat) {
    TempDir dir;
    const std::string image = dir.Write("image.md", testing::EncodeLayout(rom, 3));
    const std::string text = Dat(Sha1Hex(rom));
    const std::string dat = dir.Write("set.dat", Bytes(text.begin(), text.end()));
    const std::string bad = dir.Write("bad.dat", {'g', 'a', 'm', 'e', ' ', '(', '\n', '(', ')'});

    const testing::ProcessResult plain = testing::RunProcess({TAVREL_REPORT_PATH, image});
    EXPECT_EQ(plain.out.find("\tDAT"), std::string::npos);
    const testing::ProcessResult verified = testing::RunProcess({TAVREL_REPORT_PATH, "--dat", dat, image});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_NE(verified.out.find("\tCRC32\tDAT\n"), std::string::npos);
    EXPECT_NE(verified.out.find("\tOk(Verified (World))\n"), std::string::npos) << verified.out;
    const testing::ProcessResult json = testing::RunProcess({TAVREL_REPORT_PATH, "--format=json", "--dat=" + dat, image});
    EXPECT_NE(json.out.find("\"DAT\":\"Ok(Verified (World))\""), std::string::npos) << json.out;

    // A DAT that cannot be read is named with its line, as a DAT, and stops
    // everything before any row: rows without the verification asked for
    // would be taken for it.
    const testing::ProcessResult faulty = testing::RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--dat", bad, image});
    EXPECT_EQ(faulty.exitCode, 2);
    EXPECT_EQ(faulty.err, "tavrel-report: DAT not read: " + bad + ":2: \"(\" where a name belongs\n");
    EXPECT_EQ(faulty.out, "");
}


// The DAT column explains what it does not find: a known bad dump, an
// overdump (padding or a mirror past a good dump), and a hack or bad dump
// that still carries a known title's product code. The same DAT in both
// formats, from images made here.
TEST(DatExplanations, EveryAnswerInBothFormats) {
    SetDiagnosticStream(nullptr);
    const auto image = [](const std::string& code, std::uint32_t seed) {
        testing::HeaderFields fields;
        fields.overseasTitle = "EXPLAINED " + std::to_string(seed);
        fields.productCode = code;
        return testing::MakeRom(0x20000, fields, seed);
    };
    const Bytes good = image("T-48073 -00", 1);
    const Bytes bad = image("T-11111 -00", 2);
    const Bytes usa = image("T-22222 -00", 3);
    const Bytes japan = image("T-22222 -00", 4);
    const Bytes place1 = image("MK-0000 -00", 5);
    const Bytes place2 = image("MK-0000 -00", 6);
    const Bytes any = image("T-33333 -01", 7);
    struct Game {
        std::string name;
        const Bytes* rom;
        std::string serial;
        bool baddump;
    };
    const std::vector<Game> games = {
        {"Good (World)", &good, "T-48073-00", false},  {"Bad (USA) [b]", &bad, "T-11111-00", true},
        {"Twice (USA)", &usa, "T-22222-00", false},    {"Twice (Japan)", &japan, "T-22222-00", false},
        {"Placeholder A", &place1, "MK-0000-00", false}, {"Placeholder B", &place2, "MK-0000-00", false},
        {"Any Revision (Europe)", &any, "T-33333", false},
    };
    std::string xml = "<datafile><header><name>Explained</name></header>\n";
    std::string text = "clrmamepro ( name \"Explained\" )\n";
    for (const Game& g : games) {
        const std::string size = std::to_string(g.rom->size());
        xml += "<game name=\"" + g.name + "\"><rom name=\"r.md\" size=\"" + size + "\" crc=\"" + Crc32Hex(*g.rom) +
               "\" sha1=\"" + Sha1Hex(*g.rom) + "\" serial=\"" + g.serial + "\"" +
               (g.baddump ? " status=\"baddump\"" : "") + "/></game>\n";
        text += "game ( name \"" + g.name + "\" serial \"" + g.serial + "\" rom ( name r.md size " + size + " crc " +
                Crc32Hex(*g.rom) + " sha1 " + Sha1Hex(*g.rom) + (g.baddump ? " flags baddump" : "") + " ) )\n";
    }
    xml += "</datafile>\n";

    // What the files hold: each with the answer it must get.
    const auto changed = [](Bytes bytes) {
        bytes[0x1000] ^= 0x5A;  // a hack: same header, other bytes
        return bytes;
    };
    Bytes padded = good;
    padded.resize(0x40000, 0xFF);
    Bytes mirrored = good;
    mirrored.insert(mirrored.end(), good.begin(), good.end());
    const std::vector<std::pair<std::pair<Bytes, int>, std::string>> cases = {
        {{good, 1}, "Ok(Good (World))"},
        {{good, 5}, "Ok(Good (World))"},
        {{bad, 1}, "Baddump(Bad (USA) [b])"},
        {{padded, 1}, "Overdump(Good (World))"},
        {{padded, 2}, "Overdump(Good (World))"},
        {{mirrored, 6}, "Overdump(Good (World))"},
        {{mirrored, 3}, "Overdump(Good (World))"},
        {{changed(good), 1}, "Unknown(serial T-48073-00: Good (World))"},
        {{changed(usa), 4}, "Unknown(serial T-22222-00: Twice (USA) +1)"},
        {{changed(any), 1}, "Unknown(serial T-33333-01: Any Revision (Europe))"},
        {{changed(place1), 1}, "Unknown"},
        {{testing::MakeRom(0x8000, {}, 99), 1}, "Unknown"},
    };
    TempDir dir;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [file, expected] = cases[i];
        dir.Write("case" + std::to_string(10 + i) + ".bin", testing::EncodeLayout(file.first, file.second));
    }
    for (const auto& [name, dat] : {std::pair{"x.xml", xml}, std::pair{"t.dat", text}}) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        const std::vector<std::string>& warnings = notes.faults;
        ASSERT_TRUE(ParseDat(dat, name, index, &error, &notes)) << error;
        ASSERT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_EQ(index.Dats()[0].name, "Explained");
        for (unsigned jobs : {1u, 2u}) {
            FolderState state;
            state.CurrentFolder = dir.path().string();
            state.Dats = &index;
            VectorSink sink;
            CancelFlag cancel{0};
            PosixDirectoryEnumerator directories;
            ScanWorker(state, directories, sink, cancel, nullptr, {}, jobs);
            std::map<std::string, std::string> column;
            for (const auto& row : sink.rows) column[row.cells[0]] = row.cells[kDatColumn];
            for (std::size_t i = 0; i < cases.size(); ++i) {
                EXPECT_EQ(column["case" + std::to_string(10 + i) + ".bin"], cases[i].second)
                    << name << ", case " << i << ", layout " << cases[i].first.second << ", " << jobs << " workers";
            }
        }
    }
}

// What of a DAT is missing, and what is there: the report tool's tallies,
// and the fixdat, read back by Tavrel's own reader.
TEST(DatTallies, MissingHaveAndFixdat) {
    TempDir dir;
    const auto image = [](std::uint32_t seed) {
        testing::HeaderFields fields;
        fields.overseasTitle = "TALLY " + std::to_string(seed);
        return testing::MakeRom(0x8000, fields, seed);
    };
    const Bytes a = image(1), b = image(2), c = image(3), d = image(4);
    std::string text = "clrmamepro ( name \"Tally Set\" version 7 )\n";
    for (const auto& [name, rom] : {std::pair{"Alpha (USA)", &a}, std::pair{"Beta (Japan)", &b},
                                    std::pair{"Gamma (Europe)", &c}, std::pair{"Delta (World)", &d}}) {
        text += "game ( name \"" + std::string(name) + "\" rom ( name \"" + std::string(name) + ".md\" size " +
                std::to_string(rom->size()) + " crc " + Crc32Hex(*rom) + " md5 0123456789abcdef0123456789abcdef sha1 " +
                Sha1Hex(*rom) + " ) )\n";
    }
    const std::string datPath = dir.Write("set.dat", Bytes(text.begin(), text.end()));
    const std::string roms = dir.MakeFolder("roms");
    dir.Write("roms/alpha.bin", a);
    dir.Write("roms/alpha copy.md", testing::EncodeLayout(a, 3));
    ASSERT_TRUE(testing::WriteArchive(roms + "/beta.zip", "zip", {{"beta.bin", b}}));

    const testing::ProcessResult missing = testing::RunProcess({TAVREL_REPORT_PATH, "--dat", datPath, "--missing", roms});
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_EQ(missing.out, "DAT\tGame\tROM\tSize\tCRC32\tSHA1\n"
                           "Tally Set (7)\tGamma (Europe)\tGamma (Europe).md\t32768\t" + Crc32Hex(c) + "\t" + Sha1Hex(c) + "\n"
                           "Tally Set (7)\tDelta (World)\tDelta (World).md\t32768\t" + Crc32Hex(d) + "\t" + Sha1Hex(d) + "\n");
    const testing::ProcessResult json =
        testing::RunProcess({TAVREL_REPORT_PATH, "--dat", datPath, "--missing", "--format", "json", roms});
    EXPECT_LT(json.out.find("\"Game\":\"Gamma (Europe)\""), json.out.find("\"Game\":\"Delta (World)\"")) << "DAT order";

    const testing::ProcessResult have = testing::RunProcess({TAVREL_REPORT_PATH, "--dat", datPath, "--have", roms});
    EXPECT_EQ(have.out, "DAT\tGame\tFileName\n"
                        "Tally Set (7)\tAlpha (USA)\talpha copy.md\n"
                        "Tally Set (7)\tAlpha (USA)\talpha.bin\n"
                        "Tally Set (7)\tBeta (Japan)\tbeta.zip#beta.bin\n");

    // The fixdat: a Logiqx XML DAT of exactly the missing games, md5 and
    // sha1 kept.
    const testing::ProcessResult fixdat =
        testing::RunProcess({TAVREL_REPORT_PATH, "--dat", datPath, "--missing", "--format", "xml", roms});
    EXPECT_EQ(fixdat.exitCode, 0) << fixdat.err;
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat(fixdat.out, "fix.xml", index, &error)) << error << fixdat.out;
    ASSERT_EQ(index.Roms().size(), 2u);
    EXPECT_EQ(index.Roms()[0].game, "Gamma (Europe)");
    EXPECT_EQ(index.Roms()[1].game, "Delta (World)");
    EXPECT_EQ(index.Candidates(c.size(), testing::Crc32Of(c)).size(), 1u);
    EXPECT_TRUE(index.Roms()[1].md5.has_value());
    EXPECT_TRUE(index.Roms()[1].sha1.has_value());

    // Without a DAT, or xml for the rows, is bad usage.
    EXPECT_EQ(testing::RunProcess({TAVREL_REPORT_PATH, "--missing", roms}).exitCode, 2);
    EXPECT_EQ(testing::RunProcess({TAVREL_REPORT_PATH, "--dat", datPath, "--format", "xml", roms}).exitCode, 2);
}

// A large XML DAT is read a batch of games at a time: every game of every
// batch is taken, and a fault anywhere is named with its own line.
TEST(DatFiles, LargeXmlDatsAreReadWhole) {
    const int kGames = 3000;  // a few batches
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile>\n<datafile>\n<header><name>Large</name></header>\n";
    for (int i = 0; i < kGames; ++i) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(i));
        const char* tag = i % 2 == 0 ? "game" : "machine";
        xml += std::string("<") + tag + " name=\"G" + std::to_string(i) + "\">\n<rom name=\"r\" size=\"" +
               std::to_string(1000 + i) + "\" crc=\"" + crc + "\"/>\n</" + tag + ">\n";
    }
    xml += "</datafile>\n";
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat(xml, "l.xml", index, &error)) << error;
    ASSERT_EQ(index.Size(), static_cast<std::size_t>(kGames));
    for (int i : {0, 1023, 1024, 2047, 2999}) {
        ASSERT_EQ(index.Candidates(1000 + i, static_cast<std::uint32_t>(i)).size(), 1u) << i;
        EXPECT_EQ(index.Candidates(1000 + i, static_cast<std::uint32_t>(i))[0]->game, "G" + std::to_string(i));
    }
    // Game 2500 (lines 4 + 3 * 2500 + 1 on) with a bad size, then broken XML in game 2900.
    const std::string bad = "size=\"3500\"";
    std::string faulty = xml;
    faulty.replace(faulty.find(bad), bad.size(), "size=\"x\"");
    DatNotes notes;
    const std::vector<std::string>& warnings = notes.faults;
    DatIndex partial;
    ASSERT_TRUE(ParseDat(faulty, "l.xml", partial, &error, &notes)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "l.xml:" + std::to_string(4 + 3 * 2500 + 2) + ": bad size \"x\" (game \"G2500\" left out)");
    const std::string broken = "<game name=\"G2900\">";
    faulty.replace(faulty.find(broken), broken.size(), "<game name=\"G2900\"");
    DatIndex none;
    EXPECT_FALSE(ParseDat(faulty, "l.xml", none, &error));
    EXPECT_EQ(error.rfind("l.xml:" + std::to_string(4 + 3 * 2900 + 2) + ": ", 0), 0u) << error;
    EXPECT_TRUE(none.Empty());
}

}  // namespace
}  // namespace tavrel
