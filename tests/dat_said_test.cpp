// What DAT reading says (a file refused, games left out, chips that cannot
// be matched) is kept as phrases: the report tool writes their English, the
// window says them in the user's language. Each reason, said in Japanese.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "collections/dat_index.h"
#include "tests/archive_fixture.h"
#include "tests/rom_fixture.h"
#include "tests/translation_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::TempDir;

// Turns text into the byte vector that dir.Write and the cases take.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Wraps the games in a datafile with a header named Said, the XML form most cases use.
std::string Xml(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<datafile><header><name>Said</name></header>\n" + body + "</datafile>\n";
}

std::string Game(const std::string& name, const std::string& rom) { return "<game name=\"" + name + "\">" + rom + "</game>\n"; }

// One valid game keeps a DAT with faulty games loadable, so the faults are said as games left out
// rather than as the file refused.
const std::string kGood = Game("good", "<rom name=\"g.bin\" size=\"16\" crc=\"12345678\"/>");

TEST(DatSaid, EveryReasonIsSaidInJapanese) {
    SetDiagnosticStream(nullptr);
    TempDir dir;
    // "odd" has a rom with loadflag load32_word; "gap" has two 8-byte chips at offsets 0 and 16 in
    // a 32-byte area, leaving bytes 8–15 and 24–31 unfilled; "good" fills its area.
    const std::string software =
        "<?xml version=\"1.0\"?>\n<softwarelist name=\"megadriv\" description=\"Carts\">\n"
        "<software name=\"odd\"><description>Odd</description><part name=\"cart\" interface=\"megadriv_cart\">"
        "<dataarea name=\"rom\" width=\"16\" endianness=\"big\" size=\"32\"><rom name=\"a\" size=\"16\" crc=\"12345678\" "
        "offset=\"0\" loadflag=\"load32_word\"/></dataarea></part></software>\n"
        "<software name=\"gap\"><description>Gap</description><part name=\"cart\" interface=\"megadriv_cart\">"
        "<dataarea name=\"rom\" width=\"16\" endianness=\"big\" size=\"32\"><rom name=\"a\" size=\"8\" crc=\"12345678\" "
        "offset=\"0\"/><rom name=\"b\" size=\"8\" crc=\"12345679\" offset=\"16\"/></dataarea></part></software>\n"
        "<software name=\"good\"><description>Good</description><part name=\"cart\" interface=\"megadriv_cart\">"
        "<dataarea name=\"rom\" width=\"16\" endianness=\"big\" size=\"16\"><rom name=\"g\" size=\"16\" "
        "crc=\"12345670\" offset=\"0\"/></dataarea></part></software>\n"
        "</softwarelist>\n";
    // The zip holds only readme.txt, so no DAT can be found in it.
    ASSERT_TRUE(testing::WriteArchive((dir.path() / "empty.zip").string(), "zip", {{"readme.txt", Text("hi")}}));
    const struct {
        std::string name;
        Bytes bytes;
        // A piece of English that must appear in the error, the faults or the unmatchable notes.
        std::string says;  // in the English of what is said
    } cases[] = {
        {"nul.dat", Bytes{'a', 0, 'b'}, "not a DAT file"},
        {"broken.xml", Text("<?xml version=\"1.0\"?>\n<datafile><game name=\"a\">\n"), "which is not closed"},
        {"tag.xml", Text("<?xml version=\"1.0\"?>\n<other/>\n"), "is none of <datafile>"},
        {"entity.xml", Text("<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e \"x\">]>\n<datafile/>\n"), "declares the entity"},
        {"mangled.xml", Text("<?xml version=\"1.0\"?>\n<datafile><game name=\"a\" name=\"b\"/></datafile>\n"),
         "(not well-formed XML)"},
        {"faults.xml",
         Text(Xml(kGood + Game("c1", "<rom name=\"a\" size=\"16\" crc=\"xyz\"/>") + Game("c2", "<rom name=\"a\" size=\"16\" crc=\"xyz\"/>") +
                  Game("c3", "<rom name=\"a\" size=\"16\" crc=\"xyz\"/>") + Game("s", "<rom name=\"a\" size=\"big\" crc=\"12345678\"/>") +
                  Game("n", "<rom name=\"a\" crc=\"12345678\"/>") + Game("h", "<rom name=\"a\" size=\"16\" sha1=\"zz\"/>") +
                  Game("m", "<rom name=\"a\" size=\"16\" crc=\"12345678\" md5=\"zz\"/>"))),
         "and 2 more games left out for the same reason"},
        {"two.xml",
         Text(Xml(kGood + Game("a", "<rom name=\"a\" size=\"x\" crc=\"12345678\"/>") +
                  Game("b", "<rom name=\"b\" size=\"y\" crc=\"12345678\"/>"))),
         "and 1 more game left out for the same reason"},
        {"none.xml", Text(Xml("")), "no game in this DAT"},
        {"nocrc.xml", Text(Xml(Game("x", "<rom name=\"a\" size=\"16\"/>"))), "no game has a size and a checksum"},
        {"unbalanced.dat", Text("clrmamepro ( name \"x\"\ngame ( name \"a\" rom ( name a size 1 crc 12345678 )\n"),
         "unbalanced"},
        {"quote.dat", Text("game ( name \"a\n"), "unterminated quoted text"},
        {"value.dat", Text("game ( name )\n"), "without a value"},
        {"smdb.txt.dat",
         Text(std::string(64, 'a') + "\tx/a.bin\t" + std::string(40, 'b') + "\t" + std::string(32, 'c') + "\t12345678\t16\n"
              "not a line\n"),
         "not a line of an SMDB list"},
        {"latin.xml", Text("<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>\n<datafile/>\n"), "is not supported"},
        {"software.xml", Text(software), "software \"gap\" (Gap) cannot be matched: bytes that no chip fills"},
        {"chips.xml",
         Text("<softwarelist name=\"md\"><software name=\"s\"><description>S</description><part name=\"c\" "
              "interface=\"x\"><dataarea name=\"rom\" size=\"32\"><rom name=\"a\" crc=\"12345678\" sha1=\"" +
              std::string(40, '1') + "\"/><rom name=\"b\" crc=\"12345679\" sha1=\"" + std::string(40, '2') +
              "\" offset=\"16\"/></dataarea></part></software><software name=\"t\"><description>T</description>"
              "<part name=\"c\" interface=\"x\"><dataarea name=\"rom\" size=\"32\"><rom name=\"a\" size=\"16\" "
              "crc=\"12345678\" offset=\"0y\"/></dataarea></part></software>"
              "<software name=\"g\"><description>G</description><part name=\"c\" interface=\"x\"><dataarea "
              "name=\"rom\" size=\"16\"><rom name=\"g\" size=\"16\" crc=\"12345670\"/></dataarea></part></software>"
              "</softwarelist>\n"),
         "a chip without a size"},
        {"nested.xml", Text([] {
             // 300 nested <x> elements pass the 256 deep that the expected phrase names.
             std::string xml = "<datafile>";
             for (int i = 0; i < 300; ++i) xml += "<x>";
             return xml;
         }()),
         "elements nested more than 256 deep"},
        {"default.xml",
         Text("<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [<!ATTLIST rom name CDATA \"" + std::string(2000, 'n') +
              "\">]>\n<datafile/>\n"),
         "a default of 2000 bytes"},
        {"allbad.xml", Text(Xml(Game("a", "<rom name=\"a\" size=\"16\" crc=\"xyz\"/>"))), "the first left out"},
        {"empty.zip", {}, "no .dat or .xml file in this archive"},
        {"gone.dat", {}, "No such file"},
        {"fifo.dat", {}, "not a regular file"},
    };
    // The FIFO is made before the loop; it has no bytes, so the loop leaves it as it is.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.dat").c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        // Cases with no bytes are not written: gone.dat stays absent, while empty.zip and fifo.dat
        // keep what was made above.
        if (!c.bytes.empty()) dir.Write(c.name, c.bytes);
        DatIndex index;
        Phrase error;
        DatSaid said;
        const bool loaded = LoadDat(path, index, &error, &said);
        // The report tool's English is the phrases' English.
        DatIndex again;
        std::string english;
        DatNotes notes;
        // The same file is loaded again through the overload with plain strings, which must
        // succeed or fail the same way.
        EXPECT_EQ(LoadDat(path, again, &english, &notes), loaded);
        // all gathers the refusal's English, if any, and then each fault and unmatchable text, so
        // c.says may appear in any of them.
        std::string all = loaded ? std::string() : error.English();
        EXPECT_EQ(english, all);
        // Each phrase list is paired with its text list: their counts and English must agree item
        // by item.
        for (const auto& [phrases, texts] : {std::pair{&said.faults, &notes.faults}, std::pair{&said.unmatchable, &notes.unmatchable}}) {
            ASSERT_EQ(phrases->size(), texts->size());
            for (std::size_t i = 0; i < phrases->size(); ++i) {
                EXPECT_EQ((*phrases)[i].English(), (*texts)[i]);
                all += "\n" + (*texts)[i];
            }
        }
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
        if (!loaded) testing::ExpectSaidInJapanese(error, "DatReading");
        // everyFault has no text counterpart to compare above, yet each of its phrases is still
        // checked in Japanese.
        for (const Phrase& phrase : said.everyFault) testing::ExpectSaidInJapanese(phrase, "DatReading");
        for (const Phrase& phrase : said.faults) testing::ExpectSaidInJapanese(phrase, "DatReading");
        for (const Phrase& phrase : said.unmatchable) testing::ExpectSaidInJapanese(phrase, "DatReading");
    }
}

}  // namespace
}  // namespace tavrel
