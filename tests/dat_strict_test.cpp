// DATs read strictly: XML as a conforming reader reads it (or refused with
// its reason and line), texts in their declared encoding, clrmamepro
// keywords in any case, nothing read as empty or merged without a word, and
// every hash a DAT gives beyond the CRC-32 checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <openssl/evp.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "collections/dat_verdict.h"
#include "collections/image_digests.h"
#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

// What a listing keeps of a plain image without padding, without its SHA-1.
ImageDigests KeptDigests(const Bytes& image) {
    ImageDigests kept;
    kept.known = true;
    kept.size = image.size();
    kept.crc32 = testing::Crc32Of(image);
    kept.paddingFrom = image.size();
    return kept;
}

std::string DigestHex(const Bytes& bytes, const EVP_MD* kind) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr);
    return testing::Hex(digest, length);
}

Bytes Image(std::uint32_t seed) {
    testing::HeaderFields fields;
    fields.overseasTitle = "STRICT " + std::to_string(seed);
    return testing::MakeRom(0x8000, fields, seed);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> GameNames(const DatIndex& index) {
    std::vector<std::string> names;
    for (const DatRom& rom : index.Roms()) names.emplace_back(rom.game);
    return names;
}

std::string Game(const std::string& name, std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", crc);
    return "<game name=\"" + name + "\"><rom name=\"r\" size=\"4\" crc=\"" + text + "\"/></game>\n";
}

// What is not well-formed is refused with libxml2's reason and its line, and
// nothing is taken from it; what is well-formed is read whole.
TEST(XmlDats, NotWellFormedIsRefusedWithItsLine) {
    const std::string three = Game("A", 1) + Game("B", 2) + Game("C", 3);
    const struct {
        std::string text;
        std::string error;  // what the message starts with, after "d.xml:"
    } cases[] = {
        // A stray end tag once ended the DAT there, without a word.
        {"<datafile>\n" + Game("A", 1) + "</game>\n" + Game("B", 2) + "</datafile>\n", "3: Opening and ending tag mismatch: datafile line 1 and game"},
        {"<datafile>\n" + three + "</datafile>\n<datafile>\n" + Game("D", 4) + "</datafile>\n",
         "6: Extra content at the end of the document"},
        {"<datafile/>\n" + three, "2: Extra content at the end of the document"},
        {"<datafile>\n" + three + "</datafile>\nmore\n", "6: Extra content at the end of the document"},
        {"<datafile>\n<game name=\"A&#0;B\"><rom name=\"r\" size=\"4\" crc=\"00000001\"/></game>\n</datafile>",
         "2: xmlParseCharRef: invalid xmlChar value 0"},
        {"<datafile>\n" + three, "4: the text ends inside <datafile>, which is not closed"},
        // Entities are never expanded, and one that is not declared here
        // would be dropped from a name.
        {"<!DOCTYPE datafile [\n<!ENTITY x \"y\">\n]>\n<datafile>" + three + "</datafile>",
         "2: the document type declares the entity \"x\""},
        {"<!DOCTYPE datafile SYSTEM \"datafile.dtd\">\n<datafile>\n<game name=\"A &x; B\"/>\n" + three + "</datafile>",
         "3: Entity 'x' not defined"},
        {"<!DOCTYPE datafile SYSTEM \"datafile.dtd\">\n<datafile>\n<game name=\"A\"><description>&x;</description>"
         "</game>\n" + three + "</datafile>",
         "3: Entity 'x' not defined"},
        {"<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>\n<datafile>" + three + "</datafile>",
         " the declared encoding \"x-no-such-encoding\" is not supported"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datafile>\n<game name=\"\x82\"/>" + three + "</datafile>",
         " not shift_jis text: the byte at offset 66"},
    };
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        EXPECT_FALSE(ParseDat(c.text, "d.xml", index, &error)) << c.text;
        EXPECT_EQ(error.rfind("d.xml:" + c.error, 0), 0u) << error;
        EXPECT_TRUE(index.Empty()) << c.text;
    }
}

TEST(XmlDats, WellFormedIsReadWhole) {
    const std::string three = Game("A", 1) + Game("B", 2) + Game("C", 3);
    const struct {
        std::string text;
        std::vector<std::string> games;
    } cases[] = {
        // An apostrophe in a comment of the document type once made a valid
        // DAT "not a DAT file".
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!-- the publisher's own -->\n<!ELEMENT datafile ANY>\n]>\n"
         "<datafile>" + three + "</datafile>\n",
         {"A", "B", "C"}},
        {"<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
         "\"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>" + Game("Tom &amp; Jerry", 1) +
         Game("Pok&#233;mon &lt;&#x1F600;&gt;", 2) + "</datafile>",
         {"Tom & Jerry", "Pok\xc3\xa9mon <\xf0\x9f\x98\x80>"}},
        // Shift_JIS declared is read as Japanese tools write it; a mark
        // decides over a declaration.
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datafile>" + Game("\x83\x5c\x83\x6e\x83\x62\x83\x4e", 1) +
         "</datafile>",
         {"\xe3\x82\xbd\xe3\x83\x8f\xe3\x83\x83\xe3\x82\xaf"}},
        {"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datafile>" + Game("\xe3\x82\xbd", 1) +
         "</datafile>",
         {"\xe3\x82\xbd"}},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<datafile>" + Game("\xa4", 1) + "</datafile>",
         {"\xe2\x82\xac"}},
    };
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        const std::vector<std::string>& warnings = notes.faults;
        ASSERT_TRUE(ParseDat(c.text, "d.xml", index, &error, &notes)) << error << "\n" << c.text;
        EXPECT_EQ(GameNames(index), c.games);
        EXPECT_TRUE(warnings.empty());
    }
}

TEST(ClrMameProDats, KeywordsInAnyLetterCase) {
    const std::string text =
        "CLRMAMEPRO ( NAME \"Upper\" VERSION 7 )\n"
        "GAME ( NAME \"One\" ROM ( NAME one.md SIZE 4 CRC 00000001 FLAGS BADDUMP ) )\n"
        "Game ( Name \"Two\" Rom ( Name two.md Size 0x4 Crc 00000002 ) Rom ( Name n.md Size 4 Status NoDump ) )\n";
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat(text, "u.dat", index, &error)) << error;
    EXPECT_EQ(GameNames(index), (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(index.Roms()[0].baddump);
    EXPECT_EQ(index.Roms()[1].size, 4u) << "a size written in hexadecimal";
    EXPECT_EQ(index.Dats()[0].name, "Upper");
    EXPECT_EQ(index.Dats()[0].version, "7");
    EXPECT_EQ(index.Dats()[0].withoutCrc, 1u);
}

// A DAT with nothing to verify by is not taken for one that verifies; games
// left out are told once for each reason, every one of them on request.
TEST(DatFiles, NothingIsReadAsEmptyWithoutAWord) {
    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {"<datafile><header><name>Empty</name></header></datafile>", "d: no game in this DAT"},
        {"clrmamepro ( name \"Empty\" )\n", "d: no game in this DAT"},
        {"<datafile><game name=\"A\"><rom name=\"a\"/></game><game name=\"B\"/></datafile>",
         "d: no game has a size and a checksum (2 games read)"},
        // Every game left out: the first one says why.
        {"<datafile><game name=\"A\"><rom name=\"a\"/></game><game name=\"B\"/>"
         "<game name=\"C\"><rom name=\"c\" size=\"x\" crc=\"00000001\"/></game></datafile>",
         "d: no game has a size and a checksum (3 games read); the first left out: d:1: bad size \"x\" (game \"C\" left "
         "out)"},
        {"clrmamepro ( name \"Forged\" )\ngame ( name \"G\" rom ( name g size 4 crc 1234 ) )\n",
         "d: no game has a size and a checksum (1 game read); the first left out: d:2: bad crc \"1234\" (game \"G\" left "
         "out)"},
        {"clrmamepro ( name \"Hex\" )\ngame ( name \"G\" rom ( name g size 0x1G crc 00000001 ) )\n",
         "d: no game has a size and a checksum (1 game read); the first left out: d:2: bad size \"0x1G\" (game \"G\" "
         "left out)"},
    };
    for (const auto& c : refused) {
        DatIndex index;
        std::string error;
        EXPECT_FALSE(ParseDat(c.text, "d", index, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(index.Dats().empty());
    }

    std::string text = "clrmamepro ( name \"Meta\" )\n";
    for (int i = 0; i < 5; ++i) text += "game ( name \"Bad" + std::to_string(i) + "\" rom ( name b size 4 crc XYZ ) )\n";
    text += "game ( name \"NoSize\" rom ( name n crc 00000002 ) )\n";
    text += "game ( name \"Good\" rom ( name g size 4 crc 00000001 ) )\n";
    DatIndex index;
    std::string error;
    DatNotes notes;
    const std::vector<std::string>& warnings = notes.faults;
    const std::vector<std::string>& every = notes.everyFault;
    ASSERT_TRUE(ParseDat(text, "m.dat", index, &error, &notes)) << error;
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "m.dat:2: bad crc \"XYZ\" (game \"Bad0\" left out), and 4 more games left out for the same reason",
                            "m.dat:7: rom without a size (game \"NoSize\" left out)"}));
    ASSERT_EQ(every.size(), 6u);
    EXPECT_EQ(every[4], "m.dat:6: bad crc \"XYZ\" (game \"Bad4\" left out)");
    EXPECT_EQ(index.Dats()[0].faultyGames, 6u);

    // The report tool: once for each reason, each game with --diagnostics;
    // a DAT of nothing to verify by stops it before any row.
    SetDiagnosticStream(nullptr);
    TempDir dir;
    const std::string dat = dir.Write("m.dat", Text(text));
    const std::string empty = dir.Write("e.dat", Text("clrmamepro ( name \"Empty\" )\n"));
    dir.MakeFolder("roms");
    const std::string roms = (dir.path() / "roms").string();
    const auto count = [&](const std::string& err) {
        const std::string what = "tavrel-report: " + dat + ":";
        std::size_t n = 0;
        for (std::size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    };
    const ProcessResult once = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--missing", roms});
    EXPECT_EQ(count(once.err), 2u) << once.err;
    EXPECT_NE(once.out.find("Meta\tGood\tg\t4\t00000001"), std::string::npos) << once.out;
    const ProcessResult each = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--diagnostics", "--missing", roms});
    EXPECT_EQ(count(each.err), 6u) << each.err;
    const ProcessResult none = RunProcess({TAVREL_REPORT_PATH, "--dat", empty, roms});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "tavrel-report: DAT not read: " + empty + ": no game in this DAT\n");
}

// Games are games by their place in the DAT, not their names: namesakes side
// by side stay two, each complete or not by its own roms. DATs are the same
// by their roms, not their headers.
TEST(DatFiles, NamesakesAndHeadersTellNothingApart) {
    const Bytes a = Image(1), b = Image(2);
    const auto rom = [](const Bytes& bytes) {
        return "rom ( name r size " + std::to_string(bytes.size()) + " crc " + testing::Crc32Hex(bytes) + " )";
    };
    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"Set\" version 1 )\ngame ( name \"Same\" " + rom(a) +
                             " )\ngame ( name \"Same\" " + rom(b) + " )\n",
                         "one.dat", index, &error))
        << error;
    DatTally tally(index);
    tally.Row("a.bin", std::vector<std::uint32_t>{0});
    const std::vector<DatTally::Game> games = tally.Games();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_TRUE(games[0].Complete());
    EXPECT_FALSE(games[1].Complete());
    EXPECT_EQ(tally.FoundGames(), std::vector<std::size_t>{1});

    // The same name and version with other roms: a second DAT, read.
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"Set\" version 1 )\ngame ( name \"Other\" " + rom(Image(3)) + " )\n",
                         "two.dat", index, &error));
    ASSERT_EQ(index.Dats().size(), 2u);
    EXPECT_TRUE(index.LeftOutDats().empty());
    EXPECT_EQ(index.DisplayName(0), "one.dat");
    EXPECT_EQ(index.DisplayName(1), "two.dat");
}

// One DAT is the same DAT by all it gives: two that differ in a SHA-1 or an
// MD5 of one rom are two DATs, and the image is told the same whichever was
// given first; a copy that gives less than the other is the same DAT, and
// what only one gives still holds.
TEST(DatFiles, TheSameDatByEveryDigest) {
    const Bytes image = Image(7);
    const std::string crc = testing::Crc32Hex(image);
    const std::string sha1 = DigestHex(image, EVP_sha1());
    const std::string md5 = DigestHex(image, EVP_md5());
    const auto dat = [&](const std::string& digests) {
        return "clrmamepro ( name \"Set\" version 1 )\ngame ( name \"G\" rom ( name g size 32768 crc " + crc + " " +
               digests + " ) )\n";
    };
    const std::string forged = std::string(40, 'a');
    const struct {
        std::string first, second;
        std::size_t dats;
        std::string verdict;
    } cases[] = {
        {dat("sha1 " + sha1), dat("sha1 " + forged), 2, "Ok(G)"},
        {dat("sha1 " + forged), dat("sha1 " + sha1), 2, "Ok(G)"},
        {dat("md5 " + md5), dat("md5 " + std::string(32, 'b')), 2, "Ok(G)"},
        {dat("md5 " + std::string(32, 'b')), dat("md5 " + md5), 2, "Ok(G)"},
        // The same DAT, one copy without the strong digests.
        {dat(""), dat("sha1 " + forged), 1, "Unknown"},
        {dat("sha1 " + forged), dat(""), 1, "Unknown"},
        {dat(""), dat("sha1 " + sha1 + " md5 " + md5), 1, "Ok(G)"},
    };
    TempDir dir;
    const std::string path = dir.Write("g.bin", image);
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(c.first, "first.dat", index, &error)) << error;
        ASSERT_TRUE(ParseDat(c.second, "second.dat", index, &error)) << error;
        EXPECT_EQ(index.Dats().size(), c.dats) << c.first << c.second;
        EXPECT_EQ(index.LeftOutDats().size(), 2 - c.dats);
        EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(path.c_str()), kLayoutBinNoHeader, index).text, c.verdict)
            << c.first << c.second;
    }
}

// Hostile lists cost what their size does, whatever their content: games
// left out are counted past the first thousand of each reason, nesting
// and document-type defaults are bounded, a clrmamepro block keeps only
// what a rom is read by, a rom's serials past the sixteenth are not looked
// up.
TEST(DatFiles, HostileListsAreBounded) {
    SetDiagnosticStream(nullptr);
    {
        std::string smdb = std::string(64, 'a') + "\tmac.bin\t" + std::string(40, '3') + "\t" + std::string(32, '4') +
                           "\t00000002\t4\r";
        for (int i = 0; i < 3000; ++i) smdb += std::string(64, 'a') + "\tjunk\n";
        smdb += std::string(64, 'a') + "\tgood.bin\t" + std::string(40, '1') + "\t" + std::string(32, '2') + "\t00000001\t4\r";
        DatIndex index;
        std::string error;
        DatNotes notes;
        ASSERT_TRUE(ParseDat(smdb, "junk.txt", index, &error, &notes)) << error;
        // Lines ended by a carriage return alone are lines.
        EXPECT_EQ(GameNames(index), (std::vector<std::string>{"mac", "good"}));
        EXPECT_EQ(index.Dats()[0].faultyGames, 3000u);
        ASSERT_EQ(notes.faults.size(), 1u);
        EXPECT_TRUE(notes.faults[0].ends_with("and 2999 more games left out for the same reason")) << notes.faults[0];
        ASSERT_EQ(notes.everyFault.size(), 1000u);
        EXPECT_TRUE(notes.everyFault[998].starts_with("junk.txt:1000: not a line")) << notes.everyFault[998];
        EXPECT_TRUE(notes.everyFault[999].starts_with("junk.txt:1001: not a line")) << notes.everyFault[999];
        EXPECT_TRUE(notes.everyFault[999].ends_with("and 2000 more games left out for the same reason"));
    }
    {
        // Past 64 reasons told apart, games are counted together.
        std::string list = "<softwarelist name=\"md\">\n<software name=\"good\"><description>Good</description><part "
                           "name=\"c\" interface=\"x\"><dataarea name=\"rom\" size=\"4\"><rom name=\"g\" size=\"4\" "
                           "crc=\"00000001\"/></dataarea></part></software>\n";
        for (int i = 0; i < 70; ++i) {
            list += "<software name=\"s" + std::to_string(i) + "\"><description>S</description><part name=\"c\" "
                    "interface=\"x\"><dataarea name=\"rom\" size=\"4\"><rom name=\"r\" size=\"4\" crc=\"00000002\" "
                    "loadflag=\"flag" + std::to_string(i) + "\"/></dataarea></part></software>\n";
        }
        list += "</softwarelist>\n";
        DatIndex index;
        std::string error;
        DatNotes notes;
        ASSERT_TRUE(ParseDat(list, "flags.xml", index, &error, &notes)) << error;
        ASSERT_EQ(notes.unmatchable.size(), 65u);
        EXPECT_TRUE(notes.unmatchable[63].ends_with("a chip loaded with \"flag63\" (game left out)")) << notes.unmatchable[63];
        EXPECT_NE(notes.unmatchable[64].find("\"flag64\""), std::string::npos) << notes.unmatchable[64];
        EXPECT_TRUE(notes.unmatchable[64].ends_with(", and 5 more games left out for other reasons")) << notes.unmatchable[64];
    }
    const auto nested = [](int depth) {
        std::string xml = "<datafile>" + Game("A", 1) + "<game name=\"B\">";
        for (int i = 0; i < depth - 2; ++i) xml += "<x>";
        for (int i = 0; i < depth - 2; ++i) xml += "</x>";
        return xml + "</game></datafile>";
    };
    const std::string mameDtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE mame [\n<!ELEMENT mame (machine+)>\n"
                                "<!ATTLIST mame build CDATA #IMPLIED>\n<!ATTLIST machine isbios (yes|no) \"no\">\n"
                                "<!ATTLIST rom status (baddump|nodump|good) \"good\">\n<!ATTLIST rom optional (yes|no) "
                                "\"no\">\n]>\n<mame build=\"0.280\">\n<machine name=\"m\"><rom name=\"r\" size=\"4\" "
                                "crc=\"00000001\"/></machine>\n</mame>\n";
    const std::string longDefault = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ATTLIST rom name CDATA \"" +
                                    std::string(2000, 'n') + "\">\n]>\n<datafile>" + Game("A", 1) + "</datafile>\n";
    std::string manyDefaults = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n";
    for (int i = 0; i < 100; ++i) manyDefaults += "<!ATTLIST rom a" + std::to_string(i) + " CDATA \"" + std::string(1000, 'd') + "\">\n";
    manyDefaults += "]>\n<datafile>" + Game("A", 1) + "</datafile>\n";
    const struct {
        std::string text;
        std::string error;  // "" for read
    } xml[] = {
        {nested(256), ""},
        {nested(257), "d.xml:2: elements nested more than 256 deep"},
        {nested(100000), "d.xml:2: elements nested more than 256 deep"},
        {mameDtd, ""},
        {longDefault, "d.xml:3: the document type gives the attribute \"name\" a default of 2000 bytes; DATs with defaults "
                      "of more than 1024 bytes, or 65536 in all, are not read"},
        {manyDefaults, "d.xml:68: the document type gives the attribute \"a65\" a default of 1000 bytes; DATs with "
                       "defaults of more than 1024 bytes, or 65536 in all, are not read"},
    };
    for (const auto& c : xml) {
        DatIndex index;
        std::string error;
        EXPECT_EQ(ParseDat(c.text, "d.xml", index, &error), c.error.empty()) << c.text.substr(0, 200);
        EXPECT_EQ(error, c.error);
    }
    {
        // A rom's field given twice: the last holds, as before; blocks
        // that no rom is read by are read and let go.
        const std::string text = "clrmamepro ( name \"C\" )\ngame ( name \"G\" junk ( a ( b c ) d e ) "
                                 "rom ( name g size 4 crc 00000009 extra ( x ( y z ) ) CRC 00000001 ) note n )\n";
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(text, "c.dat", index, &error)) << error;
        ASSERT_EQ(index.Size(), 1u);
        EXPECT_EQ(index.Roms()[0].crc32, 1u);
        EXPECT_EQ(index.Roms()[0].size, 4u);
    }
    {
        std::string serials;
        for (int i = 1; i <= 20; ++i) serials += (i > 1 ? ", T-" : "T-") + std::to_string(10000 + i);
        const std::string text = "<datafile><game name=\"S\"><serial>" + serials +
                                 "</serial><rom name=\"s\" size=\"4\" crc=\"00000001\"/></game></datafile>";
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(text, "s.xml", index, &error)) << error;
        EXPECT_EQ(index.WithSerial("T-10016").size(), 1u);
        EXPECT_TRUE(index.WithSerial("T-10017").empty());
        EXPECT_EQ(index.Serial(index.Roms()[0]), serials);
    }
}

// Beyond the CRC-32, the SHA-1 decides where the DAT gives one, the MD5
// where it gives only that: a forged CRC-32 is never Ok, whether the image
// is read or judged from the digests a listing kept.
TEST(DatVerdicts, TheMd5OfADatWithoutSha1Holds) {
    SetDiagnosticStream(nullptr);
    const Bytes image = Image(5);
    TempDir dir;
    const std::string path = dir.Write("i.bin", image);
    const std::string md5 = DigestHex(image, EVP_md5());
    std::string forged = md5;
    forged[0] = forged[0] == '0' ? '1' : '0';
    const struct {
        std::string hashes;
        std::string verdict;
    } cases[] = {
        {" md5=\"" + md5 + "\"", "Ok(G)"},
        {" md5=\"" + forged + "\"", "Unknown"},
        {" sha1=\"" + DigestHex(image, EVP_sha1()) + "\" md5=\"" + forged + "\"", "Ok(G)"},
    };
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat("<datafile><game name=\"G\"><rom name=\"g\" size=\"" + std::to_string(image.size()) +
                                 "\" crc=\"" + testing::Crc32Hex(image) + "\"" + c.hashes + "/></game></datafile>",
                             "d.xml", index, &error))
            << error;
        const ReadOnlyFile file(path.c_str());
        EXPECT_EQ(VerifyAgainstDats(file, kLayoutBinNoHeader, index).text, c.verdict) << c.hashes;
        // Kept digests hold no MD5: such a rom is left to a reading.
        const std::optional<DatVerdict> fromDigests = VerdictFromDigests(KeptDigests(image), index, {});
        if (c.hashes.find("sha1") == std::string::npos) {
            EXPECT_FALSE(fromDigests) << c.hashes;
        }
    }
    TempDir roms;
    roms.Write("i.bin", image);
    const std::string dat = dir.Write(
        "f.xml", Text("<datafile><game name=\"G\"><rom name=\"g\" size=\"" + std::to_string(image.size()) + "\" crc=\"" +
                      testing::Crc32Hex(image) + "\" md5=\"" + forged + "\"/></game></datafile>"));
    const ProcessResult report = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, roms.path().string()});
    EXPECT_NE(report.out.find("\tUnknown\n"), std::string::npos) << report.out;
    EXPECT_EQ(report.out.find("Ok(G)"), std::string::npos) << report.out;
}

// Roms a DAT gives only a SHA-1 or only an MD5 for are matched by it, read
// or from kept digests where those hold it; a missing one is listed and
// written to a fixdat without a CRC-32.
TEST(DatVerdicts, RomsGivenOnlyBySha1OrMd5) {
    SetDiagnosticStream(nullptr);
    const Bytes image = Image(6);
    TempDir dir;
    const std::string path = dir.Write("i.bin", image);
    const Bytes wrong = Image(7);
    const struct {
        std::string hashes;
        std::string verdict;
        bool fromKeptSha1;  // judged from digests holding the SHA-1
    } cases[] = {
        {" sha1=\"" + DigestHex(image, EVP_sha1()) + "\"", "Ok(G)", true},
        {" md5=\"" + DigestHex(image, EVP_md5()) + "\"", "Ok(G)", false},
        {" sha1=\"" + DigestHex(wrong, EVP_sha1()) + "\"", "Unknown", true},
        {" md5=\"" + DigestHex(wrong, EVP_md5()) + "\"", "Unknown", false},
    };
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat("<datafile><game name=\"G\"><rom name=\"g.md\" size=\"" + std::to_string(image.size()) +
                                 "\"" + c.hashes + "/></game></datafile>",
                             "d.xml", index, &error))
            << error;
        ASSERT_EQ(index.Size(), 1u);
        EXPECT_FALSE(index.Roms()[0].hasCrc);
        const ReadOnlyFile file(path.c_str());
        EXPECT_EQ(VerifyAgainstDats(file, kLayoutBinNoHeader, index).text, c.verdict) << c.hashes;
        ImageDigests kept = KeptDigests(image);
        EXPECT_FALSE(VerdictFromDigests(kept, index, {})) << "no SHA-1 kept: " << c.hashes;
        unsigned char sha1[20];
        unsigned int length = 0;
        EVP_Digest(image.data(), image.size(), sha1, &length, EVP_sha1(), nullptr);
        kept.sha1.emplace();
        std::copy(sha1, sha1 + 20, kept.sha1->begin());
        const std::optional<DatVerdict> fromDigests = VerdictFromDigests(kept, index, {});
        if (c.fromKeptSha1) {
            ASSERT_TRUE(fromDigests) << c.hashes;
            EXPECT_EQ(fromDigests->text, c.verdict) << c.hashes;
        } else {
            EXPECT_FALSE(fromDigests) << c.hashes;
        }
    }

    DatIndex index;
    std::string error;
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"Hashes\" )\ngame ( name \"G\" rom ( name g.md size 4 sha1 " +
                             DigestHex(wrong, EVP_sha1()) + " ) )\n",
                         "h.dat", index, &error))
        << error;
    DatTally tally(index);
    const std::vector<DatTally::Game> games = tally.Games();
    const std::vector<std::vector<std::string>> records = MissingRomRecords(index, games);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Hashes", "G", "g.md", "4", "", DigestHex(wrong, EVP_sha1())}));
    const std::string fixdat = (dir.path() / "fix.xml").string();
    int why = 0;
    ASSERT_TRUE(WriteFixdatFile(fixdat, false, index, 0, games, &why));
    DatIndex back;
    ASSERT_TRUE(LoadDat(fixdat, back, &error)) << error;
    ASSERT_EQ(back.Size(), 1u);
    EXPECT_FALSE(back.Roms()[0].hasCrc);
    EXPECT_EQ(back.Roms()[0].sha1, index.Roms()[0].sha1);
}

// SMDB hash lists: each line a game named by its file, with or without a
// size; a rom of no size is matched by its CRC-32 and SHA-1 whatever its
// size. Lines of another shape are told, the rest read.
TEST(SmdbLists, EachLineAGame) {
    SetDiagnosticStream(nullptr);
    const Bytes a = Image(8), b = Image(9);
    const auto line = [](const std::string& path, const Bytes& bytes, bool size) {
        return std::string(64, 'a') + "\t" + path + "\t" + DigestHex(bytes, EVP_sha1()) + "\t" +
               DigestHex(bytes, EVP_md5()) + "\t" + testing::Crc32Hex(bytes) + (size ? "\t" + std::to_string(bytes.size()) : "") +
               "\r\n";
    };
    const std::string text = line("Mega Drive/A Game (World).md", a, true) + line("B Game (Japan).bin", b, false) +
                             "\n" + "not\ta\tline\n";
    DatIndex index;
    std::string error;
    DatNotes notes;
    ASSERT_TRUE(ParseDat(text, "pack.smdb", index, &error, &notes)) << error;
    EXPECT_EQ(GameNames(index), (std::vector<std::string>{"A Game (World)", "B Game (Japan)"}));
    EXPECT_EQ(index.Roms()[0].name, "A Game (World).md");
    EXPECT_TRUE(index.Roms()[0].sizeKnown);
    EXPECT_FALSE(index.Roms()[1].sizeKnown);
    ASSERT_EQ(notes.faults.size(), 1u);
    EXPECT_EQ(notes.faults[0].rfind("pack.smdb:4: not a line of an SMDB list", 0), 0u) << notes.faults[0];

    TempDir dir;
    const std::string pathA = dir.Write("a.bin", a);
    const std::string pathB = dir.Write("b.bin", b);
    EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(pathA.c_str()), kLayoutBinNoHeader, index).text, "Ok(A Game (World))");
    EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(pathB.c_str()), kLayoutBinNoHeader, index).text, "Ok(B Game (Japan))");
    // A rom of no size whose CRC-32 matches but SHA-1 does not is not it.
    std::string forged = line("C.bin", b, false);
    forged.replace(65 + 6, 40, DigestHex(a, EVP_sha1()));
    DatIndex other;
    ASSERT_TRUE(ParseDat(forged, "c.smdb", other, &error)) << error;
    EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(pathB.c_str()), kLayoutBinNoHeader, other).text, "Unknown");
    // Missing, with no size where the list gives none.
    DatTally tally(index);
    const std::vector<std::vector<std::string>> records = MissingRomRecords(index, tally.Games());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][3], "");
    EXPECT_EQ(records[0][3], std::to_string(a.size()));
}

// Fixdats of DATs whose names collide once made safe for a file system get
// names of their own, a name too long is shortened, and a DAT folder passes
// over the fixdats written into it.
TEST(Fixdats, NamesOfTheirOwnAndNeverReadAsDats) {
    SetDiagnosticStream(nullptr);
    const Bytes a = Image(10), b = Image(11);
    const auto dat = [](const std::string& name, const Bytes& bytes) {
        return "clrmamepro ( name \"" + name + "\" )\ngame ( name \"G\" rom ( name g.md size " +
               std::to_string(bytes.size()) + " crc " + testing::Crc32Hex(bytes) + " ) )\n";
    };
    DatIndex index;
    std::string error;
    const std::string longName = std::string(250, 'x') + "\xc3\xa9\xc3\xa9";
    ASSERT_TRUE(ParseDat(dat("Sega/Genesis", a), "one.dat", index, &error)) << error;
    ASSERT_TRUE(ParseDat(dat("SEGA:Genesis", b), "two.dat", index, &error)) << error;
    ASSERT_TRUE(ParseDat(dat(longName, Image(12)), "three.dat", index, &error)) << error;
    const std::vector<std::string> names = FixdatFileNames(index, {0, 1, 2});
    EXPECT_EQ(names[0], "Sega_Genesis (fixdat).xml");
    EXPECT_EQ(names[1], "SEGA_Genesis (2) (fixdat).xml");
    EXPECT_LE(names[2].size(), 255u);
    EXPECT_TRUE(names[2].ends_with("x... (fixdat).xml")) << names[2];

    TempDir dir;
    dir.MakeFolder("dats");
    dir.MakeFolder("roms");
    dir.Write("dats/one.dat", Text(dat("Sega/Genesis", a)));
    dir.Write("dats/two.dat", Text(dat("SEGA:Genesis", b)));
    dir.Write("roms/a.bin", a);
    const std::string dats = (dir.path() / "dats").string();
    const std::string roms = (dir.path() / "roms").string();
    const ProcessResult first = RunProcess({TAVREL_REPORT_PATH, "--dat", dats, "--missing", "--fixdat-dir", dats, roms});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("wrote " + dats + "/SEGA_Genesis (fixdat).xml\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("1 of 2 games missing"), std::string::npos) << first.err;
    const ProcessResult again = RunProcess({TAVREL_REPORT_PATH, "--dat", dats, "--missing", roms});
    EXPECT_EQ(again.out, first.out);
    EXPECT_NE(again.err.find(dats + "/SEGA_Genesis (fixdat).xml: passed over: a fixdat Tavrel wrote, no DAT\n"),
              std::string::npos)
        << again.err;
    EXPECT_NE(again.err.find("1 of 2 games missing"), std::string::npos) << again.err;
}

// Many roms that are each a prefix of one image are told apart in one pass
// over it: the longest whose SHA-1 holds names what the image starts with,
// and a tail that repeats the prefix is an overdump however many prefixes
// are asked for.
TEST(DatVerdicts, ManyPrefixesInOnePass) {
    SetDiagnosticStream(nullptr);
    Bytes image = Image(13);  // 32 KiB
    const Bytes start(image.begin(), image.begin() + 0x2000);
    TempDir dir;
    const auto prefixesDat = [&](const Bytes& of, bool wrongLongest) {
        std::string text = "clrmamepro ( name \"Prefixes\" )\n";
        for (std::size_t length = 0x100; length < of.size(); length += 0x100) {
            const Bytes prefix(of.begin(), of.begin() + static_cast<std::ptrdiff_t>(length));
            const bool wrong = wrongLongest && length + 0x100 >= of.size();
            text += "game ( name \"P" + std::to_string(length) + "\" rom ( name p size " + std::to_string(length) +
                    " crc " + testing::Crc32Hex(prefix) + " sha1 " + DigestHex(wrong ? start : prefix, EVP_sha1()) + " ) )\n";
        }
        return text;
    };
    const auto verdict = [&](const Bytes& bytes, const std::string& text) {
        DatIndex index;
        std::string error;
        EXPECT_TRUE(ParseDat(text, "p.dat", index, &error)) << error;
        const std::string path = dir.Write("i.bin", bytes);
        return VerifyAgainstDats(ReadOnlyFile(path.c_str()), kLayoutBinNoHeader, index).text;
    };
    // 127 prefixes, the longest with a SHA-1 that does not hold.
    EXPECT_EQ(verdict(image, prefixesDat(image, true)), "Unknown(starts with P32256)");
    EXPECT_EQ(verdict(image, prefixesDat(image, false)), "Unknown(starts with P32512)");
    // The first 8 KiB four times and a half: every multiple of 8 KiB repeats.
    Bytes mirror;
    for (int i = 0; i < 4; ++i) mirror.insert(mirror.end(), start.begin(), start.end());
    mirror.insert(mirror.end(), start.begin(), start.begin() + 0x1000);
    EXPECT_EQ(verdict(mirror, prefixesDat(mirror, false)), "Overdump(P32768)");
    // Padding after the first 16 KiB, with prefixes past it in the DAT.
    Bytes padded(image.begin(), image.begin() + 0x4000);
    padded.resize(0x9000, 0xFF);
    EXPECT_EQ(verdict(padded, prefixesDat(padded, false)), "Overdump(P36608)");
}

// A game of more roms than a game may have is left out, whatever the
// format, and memory stays bounded; many DATs in one archive are all read.
TEST(DatFiles, BoundsAndManyDats) {
    SetDiagnosticStream(nullptr);
    std::string xml = "<datafile>\n<game name=\"Huge\">\n";
    std::string text = "clrmamepro ( name \"Huge\" )\ngame ( name \"Huge\"\n";
    // One rom too many in XML; in the text format more than a block keeps.
    for (std::size_t i = 0; i <= 65536; ++i) xml += "<rom name=\"a\" size=\"1\" crc=\"00000000\"/>\n";
    for (std::size_t i = 0; i < 70000; ++i) text += "rom ( name a size 1 crc 00000000 )\n";
    xml += "</game>\n<game name=\"Small\"><rom name=\"s\" size=\"4\" crc=\"00000001\"/></game>\n</datafile>\n";
    text += ")\ngame ( name \"Small\" rom ( name s size 4 crc 00000001 ) )\n";
    for (const auto& [dat, line] : {std::pair{xml, std::string("65539")}, std::pair{text, std::string("2")}}) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        ASSERT_TRUE(ParseDat(dat, "h", index, &error, &notes)) << error;
        EXPECT_EQ(GameNames(index), std::vector<std::string>{"Small"});
        ASSERT_EQ(notes.faults.size(), 1u);
        EXPECT_EQ(notes.faults[0], "h:" + line + ": more than 65536 roms (game \"Huge\" left out)");
    }

    TempDir dir;
    std::vector<testing::ArchiveMember> members;
    for (int i = 0; i < 300; ++i) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(0x1000 + i));
        members.push_back({"dat" + std::to_string(i) + ".dat",
                           Text("clrmamepro ( name \"Set " + std::to_string(i) + "\" )\ngame ( name \"G" +
                                std::to_string(i) + "\" rom ( name g size 4 crc " + crc + " ) )\n")});
    }
    members.push_back({"again.dat", members.front().bytes});
    const std::string zip = (dir.path() / "dats.zip").string();
    ASSERT_TRUE(testing::WriteArchive(zip, "zip", members));
    DatIndex index;
    std::string error;
    ASSERT_TRUE(LoadDat(zip, index, &error)) << error;
    EXPECT_EQ(index.Dats().size(), 300u);
    ASSERT_EQ(index.LeftOutDats().size(), 1u);
    EXPECT_EQ(index.LeftOutDats()[0].sameAs, 0u);
    for (int i : {0, 150, 299}) {
        const auto found = index.Candidates(4, static_cast<std::uint32_t>(0x1000 + i));
        ASSERT_EQ(found.size(), 1u) << i;
        EXPECT_EQ(found[0]->game, "G" + std::to_string(i));
        EXPECT_EQ(index.DisplayName(found[0]->dat), "Set " + std::to_string(i));
    }
}

}  // namespace
}  // namespace tavrel
