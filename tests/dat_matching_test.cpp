// What the DATs say, never confidently wrong: games matched within their
// own DAT by their roms, one DAT read once, texts decoded as published,
// fixdats that any XML reader loads, and verdicts that say only what holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "collections/dat_index.h"
#include "collections/dat_text.h"
#include "collections/dat_verdict.h"
#include "listing/dropped_files.h"
#include "tests/archive_fixture.h"
#include "tests/listing_fakes.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

using testing::Crc32Hex;

std::string Sha1Hex(const Bytes& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(bytes.data(), bytes.size(), digest);
    std::string text;
    char two[3];
    for (unsigned char byte : digest) {
        std::snprintf(two, sizeof two, "%02x", byte);
        text += two;
    }
    return text;
}

Bytes Image(std::uint32_t seed, std::size_t size = 0x8000, const std::string& code = "00001009-00") {
    testing::HeaderFields fields;
    fields.overseasTitle = "MATCH " + std::to_string(seed);
    fields.productCode = code;
    return testing::MakeRom(size, fields, seed);
}

std::string RomLine(const std::string& name, const Bytes& rom) {
    return "rom ( name \"" + name + "\" size " + std::to_string(rom.size()) + " crc " + Crc32Hex(rom) + " sha1 " +
           Sha1Hex(rom) + " ) ";
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

// An XML reader that is not Tavrel's: libxml2's xmllint, which refuses
// anything that is not well-formed XML 1.0.
bool WellFormedElsewhere(const std::string& path, std::string* why) {
    if (::access("/usr/bin/xmllint", X_OK) != 0) {
        *why = "xmllint is not installed";
        return false;
    }
    const ProcessResult lint = RunProcess({"/usr/bin/xmllint", "--noout", "--nonet", path});
    *why = lint.err;
    return lint.exitCode == 0;
}

// Two DATs that share game names, and a rom that two games of different
// names share: each game is present by its own roms, within its own DAT.
// A game with some roms present lacks only the others; a nodump rom is no
// rom to lack.
class DatCollection : public ::testing::Test {
protected:
    void SetUp() override {
        SetDiagnosticStream(nullptr);
        dir.MakeFolder("dats");
        md = dir.Write("dats/md.dat",
                       Text("clrmamepro ( name \"Mega Drive\" version 20240101 )\n"
                            "game ( name \"Primal Rage (USA, Europe)\" " + RomLine("pr.md", a) + ")\n"
                            "game ( name \"Downforce (World)\" " + RomLine("df.md", d) + ")\n"
                            "game ( name \"Nodump Game (Japan)\" " + RomLine("n.md", n) +
                            "rom ( name n2.md size 524288 crc 00000000 flags nodump ) )\n"));
        x32 = dir.Write("dats/32x.xml",
                        Text("<?xml version=\"1.0\"?>\n<datafile><header><name>32X</name><version>7</version></header>\n"
                             "<game name=\"Primal Rage (USA, Europe)\"><rom name=\"pr.32x\" size=\"" +
                             std::to_string(b.size()) + "\" crc=\"" + Crc32Hex(b) + "\"/></game>\n"
                             "<game name=\"Downforce (World) (Proto)\"><rom name=\"df.32x\" size=\"" +
                             std::to_string(d.size()) + "\" crc=\"" + Crc32Hex(d) + "\"/></game>\n"
                             "<game name=\"Two Roms (World)\"><rom name=\"one.bin\" size=\"" + std::to_string(m1.size()) +
                             "\" crc=\"" + Crc32Hex(m1) + "\"/><rom name=\"two.bin\" size=\"" + std::to_string(m2.size()) +
                             "\" crc=\"" + Crc32Hex(m2) + "\"/></game>\n</datafile>\n"));
        roms = dir.MakeFolder("roms");
        dir.Write("roms/a.bin", a);
        dir.Write("roms/d.bin", d);
        dir.Write("roms/one.bin", m1);
        dir.Write("roms/n.bin", n);
    }

    ProcessResult Report(std::vector<std::string> args) {
        args.insert(args.begin(), TAVREL_REPORT_PATH);
        return RunProcess(args);
    }

    TempDir dir;
    Bytes a = Image(1), b = Image(2), d = Image(3), m1 = Image(4), m2 = Image(5), n = Image(6);
    std::string md, x32, roms;
};

TEST_F(DatCollection, GamesAreMatchedWithinTheirOwnDat) {
    const std::string folder = dir.path().string() + "/dats";
    const ProcessResult missing = Report({"--dat", folder, "--missing", roms});
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_EQ(Lines(missing.out),
              (std::vector<std::string>{"DAT\tGame\tROM\tSize\tCRC32\tSHA1",
                                        "32X (7)\tPrimal Rage (USA, Europe)\tpr.32x\t32768\t" + Crc32Hex(b) + "\t",
                                        "32X (7)\tTwo Roms (World)\ttwo.bin\t32768\t" + Crc32Hex(m2) + "\t"}));
    EXPECT_EQ(missing.err, "tavrel-report: 2 of 6 games missing (2 roms)\n");

    const ProcessResult have = Report({"--dat", folder, "--have", roms});
    EXPECT_EQ(have.exitCode, 0) << have.err;
    EXPECT_EQ(Lines(have.out), (std::vector<std::string>{"DAT\tGame\tFileName",
                                                         "32X (7)\tDownforce (World) (Proto)\td.bin",
                                                         "32X (7)\tTwo Roms (World)\tone.bin",
                                                         "Mega Drive (20240101)\tPrimal Rage (USA, Europe)\ta.bin",
                                                         "Mega Drive (20240101)\tDownforce (World)\td.bin",
                                                         "Mega Drive (20240101)\tNodump Game (Japan)\tn.bin"}));
}

// One fixdat for each DAT with missing roms, of exactly those roms, which
// both an independent XML reader and Tavrel's own read back; never over a
// file already there.
TEST_F(DatCollection, OneFixdatForEachDat) {
    const std::string folder = dir.path().string() + "/dats";
    const std::string out = dir.MakeFolder("fixdats");
    const ProcessResult first = Report({"--dat", folder, "--missing", "--fixdat-dir", out, roms});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::string fixdat = out + "/32X (7) (fixdat).xml";
    EXPECT_NE(first.err.find("tavrel-report: wrote " + fixdat + "\n"), std::string::npos) << first.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out)) written.push_back(entry.path().filename());
    EXPECT_EQ(written, (std::vector<std::string>{"32X (7) (fixdat).xml"})) << "the Mega Drive DAT lacks nothing";
    std::string why;
    EXPECT_TRUE(WellFormedElsewhere(fixdat, &why)) << why;
    DatIndex back;
    std::string error;
    ASSERT_TRUE(LoadDat(fixdat, back, &error)) << error;
    EXPECT_EQ(back.Dats()[0].name, "Fixdat of 32X");
    EXPECT_EQ(back.Dats()[0].version, "7");
    ASSERT_EQ(back.Size(), 2u);
    EXPECT_EQ(back.Candidates(b.size(), testing::Crc32Of(b)).size(), 1u);
    EXPECT_EQ(back.Candidates(m2.size(), testing::Crc32Of(m2)).size(), 1u);
    EXPECT_EQ(back.Roms()[1].game, "Two Roms (World)");

    // Asked again: the file there is named and kept.
    const std::string before = ReadText(fixdat);
    const ProcessResult again = Report({"--dat", folder, "--missing", "--fixdat-dir", out, roms});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find(fixdat + ": not written: a file of that name is there already"), std::string::npos) << again.err;
    EXPECT_EQ(ReadText(fixdat), before);

    // One fixdat to standard output holds one DAT.
    const ProcessResult several = Report({"--dat", folder, "--missing", "--format", "xml", roms});
    EXPECT_EQ(several.exitCode, 2);
    EXPECT_NE(several.err.find("--fixdat-dir"), std::string::npos) << several.err;
    EXPECT_EQ(several.out, "");
    const ProcessResult one = Report({"--dat", x32, "--missing", "--format", "xml", roms});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("<name>Fixdat of 32X</name>"), std::string::npos) << one.out;
}

// Usage that would give a wrong answer stops before any output.
TEST_F(DatCollection, UsageThatWouldMisleadStops) {
    const struct {
        std::vector<std::string> args;
        std::string err;  // what standard error holds
    } cases[] = {
        {{"--dat", md, "--missing", "--have", roms}, "--missing and --have exclude each other"},
        {{"--dat", md, "--missing", roms + "/mistyped"}, "mistyped: No such file or directory"},
        {{"--dat", md, "--have", roms + "/mistyped", roms}, "mistyped: No such file or directory"},
        {{"--dat", roms + "/a.bin", roms}, "DAT not read: " + roms + "/a.bin: not a DAT file"},
        {{"--dat", roms + "/none.dat", roms}, "DAT not read: " + roms + "/none.dat: No such file or directory"},
        {{"--dat", "/dev/null", roms}, "DAT not read: /dev/null: not a regular file"},
        {{"--dat", md, "--fixdat-dir", roms, roms}, "--fixdat-dir writes the missing games: it needs --missing"},
        {{"--missing", roms}, "--missing and --have need a DAT (--dat)"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Report(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    // A usage error says why and where help is, without the whole help.
    const ProcessResult bogus = Report({"--bogus", roms});
    EXPECT_EQ(bogus.err, "tavrel-report: unknown option '--bogus'\nTry 'tavrel-report --help' for more information.\n");
    const ProcessResult help = Report({"--help"});
    for (const char* text : {"-r, --recursive", "-h, --help", "22 with --dat", "--fixdat-dir DIR"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

// The same DAT twice (one DAT in two formats, or a copy) is read once, and
// the copy named; two different DATs of one name are told apart.
TEST(DatFiles, OneDatIsReadOnce) {
    SetDiagnosticStream(nullptr);
    TempDir dir;
    dir.MakeFolder("dats");
    dir.MakeFolder("roms");
    const Bytes a = Image(11), b = Image(12);
    const auto clrmamepro = [&](const std::string& name, const std::string& version) {
        return "clrmamepro ( name \"" + name + "\"" + (version.empty() ? "" : " version " + version) + " )\n" +
               "game ( name \"Alpha\" " + RomLine("a.md", a) + ")\ngame ( name \"Beta\" " + RomLine("b.md", b) + ")\n";
    };
    const std::string xml = "<datafile><header><name>Set</name><version>3</version></header>"
                            "<game name=\"Beta\"><rom name=\"b.md\" size=\"32768\" crc=\"" + Crc32Hex(b) +
                            "\"/></game><game name=\"Alpha\"><rom name=\"a.md\" size=\"32768\" crc=\"" + Crc32Hex(a) +
                            "\"/></game></datafile>";
    dir.Write("dats/set.dat", Text(clrmamepro("Set", "3")));
    dir.Write("dats/set.xml", Text(xml));
    dir.Write("dats/unversioned copy.dat", Text(clrmamepro("Set", "")));
    dir.Write("roms/a.bin", a);
    const ProcessResult missing =
        RunProcess({TAVREL_REPORT_PATH, "--dat", (dir.path() / "dats").string(), "--missing", (dir.path() / "roms").string()});
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_EQ(Lines(missing.out), (std::vector<std::string>{"DAT\tGame\tROM\tSize\tCRC32\tSHA1",
                                                            "Set (3)\tBeta\tb.md\t32768\t" + Crc32Hex(b) + "\t" + Sha1Hex(b)}));
    const std::string dats = (dir.path() / "dats").string();
    EXPECT_NE(missing.err.find(dats + "/set.xml: left out: the same DAT as " + dats + "/set.dat\n"), std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find(dats + "/unversioned copy.dat: left out: the same DAT as " + dats + "/set.dat\n"),
              std::string::npos)
        << "the same roms under another header" << missing.err;

    // Different roms under one name: both read, told apart by their files.
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"Same\" )\ngame ( name \"Alpha\" " + RomLine("a.md", a) + ")\n", "one.dat",
                         index, &error));
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"Same\" )\ngame ( name \"Beta\" " + RomLine("b.md", b) + ")\n", "two.dat",
                         index, &error));
    ASSERT_EQ(index.Dats().size(), 2u);
    EXPECT_EQ(index.DisplayName(0), "one.dat");
    EXPECT_EQ(index.DisplayName(1), "two.dat");
}

// DAT texts decoded as published: UTF-8 where valid and windows-1252
// otherwise, byte-order marks, UTF-16, declared encodings.
TEST(DatFiles, TextsAreDecodedAsPublished) {
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"Pok\xe9mon \x80", "Pok\xc3\xa9mon \xe2\x82\xac"},                   // windows-1252
        {"Pok\xc3\xa9mon", "Pok\xc3\xa9mon"},                                 // UTF-8 kept
        {"\xc3\xa9 and \xe9", "\xc3\xa9 and \xc3\xa9"},                       // each byte as it reads
        {"\xef\xbb\xbf<a/>", "<a/>"},                                          // UTF-8 mark
        {std::string("\xff\xfe<\0\xe9\0/\0>\0", 10), "<\xc3\xa9/>"},          // UTF-16 LE with a mark
        {std::string("\xfe\xff\0<\xd8\x3d\xde\x00\0>", 10), "<\xf0\x9f\x98\x80>"},  // UTF-16 BE, a pair
        {std::string("<\0a\0/\0>\0", 8), "<a/>"},                              // UTF-16 LE without a mark
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9\xc3\xa9</a>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9\xc3\x83\xc2\xa9</a>"},
    };
    for (const auto& c : cases) {
        std::string utf8, error;
        EXPECT_TRUE(DecodeDatText(c.bytes, &utf8, &error)) << error;
        EXPECT_EQ(utf8, c.utf8) << c.bytes;
    }
    EXPECT_EQ(XmlSafe("Bell\x07 \xef\xbf\xbe ok\t\xff"), "Bell\xef\xbf\xbd \xef\xbf\xbd ok\t\xef\xbf\xbd");
}

// A fixdat of names that XML cannot hold as they are, from a Latin-1
// clrmamepro DAT and an ISO-8859-1 XML DAT: read by any XML reader, with
// the names decoded.
TEST(DatFiles, FixdatsOfAnyTextAreXml) {
    SetDiagnosticStream(nullptr);
    TempDir dir;
    const Bytes a = Image(21), b = Image(22);
    const std::string text = "clrmamepro ( name \"Latin\" version 1 )\ngame ( name \"Pok\xe9mon\" " + RomLine("p.md", a) +
                             ")\ngame ( name \"Bell\x07\" " + RomLine("b.md", b) + ")\n";
    const std::string latin = dir.Write("latin.dat", Text(text));
    const std::string iso = dir.Write(
        "iso.xml", Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datafile><header><name>Caf\xe9</name></header>"
                        "<game name=\"Pok\xe9mon\"><rom name=\"p.md\" size=\"32768\" crc=\"" + Crc32Hex(a) +
                        "\"/></game></datafile>\n"));
    dir.MakeFolder("roms");
    for (const std::string& dat : {latin, iso}) {
        const ProcessResult fixdat =
            RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--missing", "--format", "xml", (dir.path() / "roms").string()});
        EXPECT_EQ(fixdat.exitCode, 0) << fixdat.err;
        const std::string path = dir.Write("fix.xml", Text(fixdat.out));
        std::string why;
        EXPECT_TRUE(WellFormedElsewhere(path, &why)) << why << fixdat.out;
        EXPECT_NE(fixdat.out.find("<game name=\"Pok\xc3\xa9mon\">"), std::string::npos) << fixdat.out;
        DatIndex back;
        std::string error;
        ASSERT_TRUE(LoadDat(path, back, &error)) << error;
        EXPECT_EQ(back.Roms()[0].game, "Pok\xc3\xa9mon");
    }
    const ProcessResult bell =
        RunProcess({TAVREL_REPORT_PATH, "--dat", latin, "--missing", "--format", "xml", (dir.path() / "roms").string()});
    EXPECT_NE(bell.out.find("<game name=\"Bell\xef\xbf\xbd\">"), std::string::npos) << bell.out;
    DatIndex index;
    std::string error;
    ASSERT_TRUE(LoadDat(iso, index, &error)) << error;
    EXPECT_EQ(index.Dats()[0].name, "Caf\xc3\xa9");
}

// Well-formed XML DATs are read whatever they hold around and between the
// games: marks, UTF-16, comments and CDATA (also holding "</game>" where a
// batch of games ends), MAME's <mame><machine> lists.
TEST(DatFiles, XmlAsAnyReaderReadsIt) {
    const auto games = [](int count, int commentAt) {
        std::string xml;
        for (int i = 0; i < count; ++i) {
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08X", 0x10000000u + static_cast<unsigned>(i));
            xml += "<game name=\"G" + std::to_string(i) + "\"><rom name=\"r\" size=\"4\" crc=\"" + crc + "\"/></game>\n";
            if (i == commentAt) xml += "<!-- </game> <game name=\"fake\"> --><![CDATA[ </game> ]]>\n";
        }
        return xml;
    };
    const std::string header = "<header><!-- <game> --><name>Set<![CDATA[ <x> ]]></name><version>1</version></header>";
    const struct {
        std::string text;
        std::size_t roms;
        std::string name;
    } cases[] = {
        {"\xef\xbb\xbf<?xml version=\"1.0\"?><datafile>" + header + games(3, -1) + "</datafile>", 3, "Set <x> "},
        {"<!-- a DAT of <game>s --><?xml-stylesheet href=\"x\"?><!DOCTYPE datafile [<!ELEMENT datafile ANY>]>"
         "<datafile>" + header + games(2, 0) + "</datafile><!-- end -->", 2, "Set <x> "},
        {"<datafile>" + games(2100, 1023) + "</datafile>", 2100, ""},
        {"<?xml version=\"1.0\"?><mame build=\"0.250\"><machine name=\"m\"><rom name=\"r\" size=\"4\" crc=\"12345678\"/>"
         "</machine><machine name=\"bios\"/></mame>", 1, ""},
    };
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        const std::vector<std::string>& warnings = notes.faults;
        ASSERT_TRUE(ParseDat(c.text, "x.xml", index, &error, &notes)) << error << "\n" << c.text.substr(0, 200);
        EXPECT_EQ(index.Size(), c.roms) << c.text.substr(0, 200);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(index.Dats()[0].name, c.name);
        for (const DatRom& rom : index.Roms()) EXPECT_NE(rom.game, "fake");
    }
    // The same DAT in UTF-16, with and without its mark.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><datafile>" + header + games(2, -1) + "</datafile>";
    std::string utf16 = "\xff\xfe";
    for (char c : utf8) utf16 += std::string{c, '\0'};
    for (const std::string& text : {utf16, utf16.substr(2)}) {
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(text, "u.xml", index, &error)) << error;
        EXPECT_EQ(index.Size(), 2u);
    }
    // Faults still name their line, past a comment too.
    DatIndex index;
    std::string error;
    EXPECT_FALSE(ParseDat("<datafile>\n<!-- </game> -->\n<game name=\"a\">\n<rom name=\"a\" size=\"4\" crc=\"1\">\n"
                          "</datafile>\n",
                          "d", index, &error));
    EXPECT_EQ(error.rfind("d:5: ", 0), 0u) << error;
}

// DATs come zipped from their publishers: each DAT inside is read, named
// by the archive and the member.
TEST(DatFiles, ZippedDatsAreRead) {
    SetDiagnosticStream(nullptr);
    TempDir dir;
    const Bytes a = Image(31);
    const std::string dat = "clrmamepro ( name \"Zipped\" )\ngame ( name \"Alpha\" " + RomLine("a.md", a) + ")\n";
    const std::string zip = (dir.path() / "set.zip").string();
    ASSERT_TRUE(testing::WriteArchive(zip, "zip", {{"readme.txt", Text("not a DAT")}, {"Zipped (2024).dat", Text(dat)}}));
    DatIndex index;
    std::string error;
    ASSERT_TRUE(LoadDat(zip, index, &error)) << error;
    ASSERT_EQ(index.Dats().size(), 1u);
    EXPECT_EQ(index.Dats()[0].file, zip + "#Zipped (2024).dat");
    EXPECT_EQ(index.Candidates(a.size(), testing::Crc32Of(a)).size(), 1u);
    // An archive without a DAT in it says so.
    const std::string none = (dir.path() / "none.zip").string();
    ASSERT_TRUE(testing::WriteArchive(none, "zip", {{"readme.txt", Text("not a DAT")}}));
    DatIndex empty;
    EXPECT_FALSE(LoadDat(none, empty, &error));
    EXPECT_EQ(error, none + ": no .dat or .xml file in this archive");
}

// What follows a good dump decides: padding or a mirror is an overdump,
// anything else only starts with the game; so for what a layout leaves
// over. Only a whole match counts for the tally.
TEST(DatVerdicts, TailsAfterAGoodDump) {
    SetDiagnosticStream(nullptr);
    const Bytes good = Image(41, 0x20000);
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"T\" )\ngame ( name \"Good\" " + RomLine("g.md", good) + ")\n", "t.dat", index,
                         &error));
    const auto followed = [&](const Bytes& tail) {
        Bytes bytes = good;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const Bytes random = Image(42, 0x10000);
    Bytes halfMirror(good.begin(), good.begin() + 0x10000);
    // The file of a layout with bytes after it: past an SMD image's last
    // whole block they are what the layout leaves over.
    const auto smd = [&](const Bytes& tail, int layout) {
        Bytes bytes = testing::EncodeLayout(good, layout);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const struct {
        Bytes file;
        int layout;
        std::string verdict;
    } cases[] = {
        {good, 1, "Ok(Good)"},
        {followed(Bytes(0x20000, 0xFF)), 1, "Overdump(Good)"},
        {followed(Bytes(0x60000, 0x00)), 1, "Overdump(Good)"},
        {followed(good), 1, "Overdump(Good)"},
        {followed(halfMirror), 1, "Overdump(Good)"},
        {followed(random), 1, "Unknown(starts with Good)"},
        {smd(Bytes(100, 0x00), 2), 2, "Overdump(Good)"},
        {smd(Bytes(random.begin() + 0x1000, random.begin() + 0x1064), 2), 2, "Unknown(starts with Good)"},
        {smd(Bytes(random.begin() + 0x1000, random.begin() + 0x1064), 6), 6, "Unknown(starts with Good)"},
        {smd(Bytes(random.begin() + 0x1000, random.begin() + 0x1064), 4), 4, "Unknown(starts with Good)"},
        {testing::EncodeLayout(followed(random), 3), 3, "Unknown(starts with Good)"},
        {testing::EncodeLayout(followed(Bytes(0x20000, 0xFF)), 5), 5, "Overdump(Good)"},
    };
    for (const auto& c : cases) {
        auto bytes = std::make_unique<unsigned char[]>(c.file.size());
        std::memcpy(bytes.get(), c.file.data(), c.file.size());
        const ReadOnlyFile file(std::move(bytes), c.file.size());
        const DatVerdict verdict = VerifyAgainstDats(file, c.layout, index);
        EXPECT_EQ(verdict.text, c.verdict) << c.file.size() << " bytes, layout " << c.layout;
        EXPECT_EQ(verdict.roms.size(), c.verdict.starts_with("Ok") ? 1u : 0u) << c.verdict;
    }
}

// A serial hint names a title only when the code can say it: never from a
// placeholder, nor from a code that DATs give to more than one title; any
// revision matches any other.
TEST(DatVerdicts, SerialHintsThatDoNotMislead) {
    for (const char* code : {"00000000-03", "0000000-70", "XXXXXXXX-00", "T-XXXXXX-XX", "MK-0000-00", "",
                             "  ", "xxxxxxxx-00"}) {
        EXPECT_TRUE(IsPlaceholderSerial(code)) << code;
    }
    for (const char* code : {"T-48073-00", "MK-1079 -00", "00001009-00", "G-4060", "T-120106-50", "XA-0001"}) {
        EXPECT_FALSE(IsPlaceholderSerial(code)) << code;
    }
    SetDiagnosticStream(nullptr);
    const Bytes known = Image(51, 0x8000, "T-48073 -00");
    const Bytes homebrew = Image(52, 0x8000, "00000000-00");
    const Bytes twoTitles = Image(53, 0x8000, "T-55555-00");
    const std::string text = "clrmamepro ( name \"S\" )\n"
                             "game ( name \"Known (USA)\" serial \"T-48073-00\" " + RomLine("k.md", known) + ")\n"
                             "game ( name \"Dying Hell (World) (Proto 2)\" serial \"00000000-03\" " + RomLine("h.md", homebrew) + ")\n"
                             "game ( name \"One (USA)\" serial \"T-55555-00\" " + RomLine("o.md", twoTitles) + ")\n"
                             "game ( name \"Other (Japan)\" serial \"T-55555-00\" " + RomLine("t.md", Image(54)) + ")\n";
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat(text, "s.dat", index, &error)) << error;
    const auto hint = [&](Bytes image, const std::string& code) {
        image[0x1000] ^= 0x5A;  // not the dump: only the serial can tell
        auto bytes = std::make_unique<unsigned char[]>(image.size());
        std::memcpy(bytes.get(), image.data(), image.size());
        const ReadOnlyFile file(std::move(bytes), image.size());
        return VerifyAgainstDats(file, 1, index, nullptr, code).text;
    };
    EXPECT_EQ(hint(known, "T-48073 -00"), "Unknown(serial T-48073-00: Known (USA))");
    EXPECT_EQ(hint(known, "T-48073 -01"), "Unknown(serial T-48073-01: Known (USA))") << "another revision";
    EXPECT_EQ(hint(homebrew, "00000000-03"), "Unknown") << "a placeholder names no game";
    EXPECT_EQ(hint(twoTitles, "T-55555-00"), "Unknown") << "a serial of two titles names neither";
}

}  // namespace
}  // namespace tavrel
