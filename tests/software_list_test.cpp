// MAME software lists as DATs: each <software> a game named by its
// description, its image matched whole against the chips of its board as
// the cartridge maps them (at offsets, words swapped, 8-bit chips side by
// side), and entries whose chips cannot be rebuilt told once, never matched.
#include <gtest/gtest.h>

#include <cstdio>
#include <openssl/evp.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/chip_layout.h"
#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "collections/dat_verdict.h"
#include "collections/image_digests.h"
#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"
#include "tests/translation_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

std::string RomTag(const std::string& name, const Bytes& chip, const std::string& offset, const std::string& flag) {
    const std::string crc = testing::Crc32Hex(chip);
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(chip.data(), chip.size(), sha1, &length, EVP_sha1(), nullptr);
    return "<rom name=\"" + name + "\" size=\"" + std::to_string(chip.size()) + "\" crc=\"" + crc + "\" sha1=\"" +
           testing::Hex(sha1, length) + "\" offset=\"" + offset + "\"" +
           (flag.empty() ? "" : " loadflag=\"" + flag + "\"") + "/>";
}

std::string Software(const std::string& name, const std::string& description, const std::string& roms,
                     const std::string& area = "width=\"16\" endianness=\"big\"") {
    return "\t<software name=\"" + name + "\">\n\t\t<description>" + description +
           "</description>\n\t\t<info name=\"serial\" value=\"T-12345\"/>\n"
           "\t\t<part name=\"cart\" interface=\"megadriv_cart\">\n\t\t\t<dataarea name=\"rom\" " + area +
           " size=\"1048576\">\n\t\t\t\t" + roms + "\n\t\t\t</dataarea>\n\t\t\t<dataarea name=\"sram\" size=\"8192\"/>\n"
           "\t\t</part>\n\t</software>\n";
}

std::string List(const std::string& software) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
           "<softwarelist name=\"megadriv\" description=\"Sega Mega Drive / Genesis cartridges\">\n" + software +
           "</softwarelist>\n";
}

Bytes Part(const Bytes& image, std::size_t from, std::size_t count) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(from + count));
}

Bytes Swapped(Bytes bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

Bytes Lane(const Bytes& image, std::size_t lane) {
    Bytes out;
    for (std::size_t i = lane; i < image.size(); i += 2) out.push_back(image[i]);
    return out;
}

// Where chips lie, and the boards that cannot be an image.
TEST(ChipLayouts, BoardsFillTheImageOrSayWhyNot) {
    using Kind = ChipPlace::Kind;
    const struct {
        std::vector<ChipPlace> chips;
        std::uint64_t size;  // 0: no image
        std::string why;
    } cases[] = {
        {{{0, 8, Kind::kBytes}}, 8, ""},
        {{{8, 8, Kind::kSwappedWords}, {0, 8, Kind::kBytes}}, 16, ""},
        {{{1, 4, Kind::kEveryOtherByte}, {0, 4, Kind::kEveryOtherByte}, {8, 8, Kind::kSwappedWords}}, 16, ""},
        {{{0, 4, Kind::kEveryOtherByte}}, 0, "an 8-bit chip without the chip beside it"},
        {{{0, 4, Kind::kEveryOtherByte}, {1, 2, Kind::kEveryOtherByte}}, 0, "an 8-bit chip without the chip beside it"},
        {{{0, 4, Kind::kEveryOtherByte}, {0, 4, Kind::kEveryOtherByte}}, 0, "an 8-bit chip without the chip beside it"},
        {{{0, 8, Kind::kBytes}, {4, 8, Kind::kBytes}}, 0, "chips that overlap"},
        {{{0, 8, Kind::kBytes}, {12, 4, Kind::kBytes}}, 0, "bytes that no chip fills"},
        {{{4, 4, Kind::kBytes}}, 0, "bytes that no chip fills"},
        {{{1, 4, Kind::kSwappedWords}}, 0, "a chip of swapped words at an odd offset or of an odd size"},
    };
    for (const auto& c : cases) {
        std::uint64_t size = 0;
        Phrase why;
        EXPECT_EQ(ImageOfChips(c.chips, &size, &why), c.size != 0) << why.English();
        if (c.size != 0) {
            EXPECT_EQ(size, c.size);
        }
        EXPECT_EQ(why.English(), c.why);
        if (c.size == 0) testing::ExpectSaidInJapanese(why, "DatReading");
    }
    const Bytes image = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<unsigned char> out;
    ChipBytes(image.data(), {2, 4, Kind::kSwappedWords}, &out);
    EXPECT_EQ(out, (std::vector<unsigned char>{3, 2, 5, 4}));
    ChipBytes(image.data(), {1, 3, Kind::kEveryOtherByte}, &out);
    EXPECT_EQ(out, (std::vector<unsigned char>{1, 3, 5}));
}

// One image, and the boards that make it or do not.
TEST(SoftwareLists, ImagesAreMatchedAsTheirBoardsMapThem) {
    SetDiagnosticStream(nullptr);
    testing::HeaderFields fields;
    fields.overseasTitle = "BOARD";
    const Bytes image = testing::MakeRom(0x8000, fields, 41);
    const std::size_t half = image.size() / 2;
    const struct {
        std::string roms;
        std::string verdict;
    } cases[] = {
        {RomTag("a.bin", image, "0", ""), "Ok(Board)"},
        {RomTag("a.ic1", Swapped(image), "000000", "load16_word_swap"), "Ok(Board)"},
        {RomTag("a.ic1", Part(image, 0, half), "0x000000", "load16_word") +
             RomTag("a.ic2", Part(image, half, half), "0x004000", "load16_word"),
         "Ok(Board)"},
        {RomTag("a.u1", Lane(image, 0), "0", "load16_byte") + RomTag("a.u2", Lane(image, 1), "1", "load16_byte"),
         "Ok(Board)"},
        // Never the image read another way round than the board lays it.
        {RomTag("a.ic1", image, "000000", "load16_word_swap"), "Unknown(serial T-12345: Board)"},
        {RomTag("a.u1", Lane(image, 1), "0", "load16_byte") + RomTag("a.u2", Lane(image, 0), "1", "load16_byte"),
         "Unknown(serial T-12345: Board)"},
        // Half the board is no image of it.
        {RomTag("a.ic1", Part(image, 0, half), "0", "") + RomTag("a.ic2", Swapped(image), "0x4000", "load16_word_swap"),
         "Unknown(serial T-12345: Board)"},
    };
    TempDir dir;
    const std::string path = dir.Write("board.bin", image);
    const std::string smd = dir.Write("board.smd", testing::EncodeLayout(image, kLayoutSmdAddedHeader));
    for (const auto& c : cases) {
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(List(Software("board", "Board", c.roms)), "md.xml", index, &error)) << error;
        EXPECT_EQ(index.Dats()[0].name, "Sega Mega Drive / Genesis cartridges");
        EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(path.c_str()), kLayoutBinNoHeader, index, nullptr, "T-12345").text,
                  c.verdict)
            << c.roms;
        // The same in another layout, the board whole in the tally.
        const DatVerdict verdict = VerifyAgainstDats(ReadOnlyFile(smd.c_str()), kLayoutSmdAddedHeader, index);
        if (c.verdict != "Ok(Board)") continue;
        EXPECT_EQ(verdict.text, "Ok(Board)") << c.roms;
        DatTally tally(index);
        tally.Row("board.smd", verdict.roms);
        EXPECT_EQ(tally.FoundGames(), std::vector<std::size_t>{1}) << c.roms;
        // Kept digests cannot match a board: it is read.
        ImageDigests kept;
        kept.known = true;
        kept.size = image.size();
        kept.crc32 = testing::Crc32Of(image);
        kept.paddingFrom = image.size();
        if (index.Size() > 1 || c.roms.find("swap") != std::string::npos) {
            EXPECT_FALSE(VerdictFromDigests(kept, index, {})) << c.roms;
        }
    }
}

// Entries whose chips are loaded in ways that cannot be rebuilt are named
// once for each reason, never matched, and are no fault of the list; the
// lists of <softwarelists> are read together.
TEST(SoftwareLists, WhatCannotBeRebuiltIsToldOnce) {
    SetDiagnosticStream(nullptr);
    const Bytes image = testing::MakeRom(0x8000, {}, 42);
    const Bytes other = testing::MakeRom(0x8000, {}, 43);
    const std::string continued = "<rom name=\"c.ic1\" size=\"16384\" crc=\"00000001\" sha1=\"" + std::string(40, '0') +
                                  "\" offset=\"0\" loadflag=\"load16_word_swap\"/><rom size=\"16384\" offset=\"0x4000\" "
                                  "loadflag=\"continue\"/>";
    const std::string list =
        "<softwarelists>\n<softwarelist name=\"megadriv\" description=\"Mega Drive\">\n" +
        Software("good", "Good (World)", RomTag("g.ic1", Swapped(image), "0", "load16_word_swap")) +
        Software("cont1", "Continued One", continued) + Software("cont2", "Continued Two", continued) +
        Software("byte8", "Byte In Eight", RomTag("b.ic1", other, "0", "load16_byte"), "") +
        "</softwarelist>\n<softwarelist name=\"32x\" description=\"32X\">\n" +
        Software("other", "Other (World)", RomTag("o.ic1", other, "0", "")) + "</softwarelist>\n</softwarelists>\n";
    DatIndex index;
    std::string error;
    DatNotes notes;
    ASSERT_TRUE(ParseDat(list, "lists.xml", index, &error, &notes)) << error;
    EXPECT_EQ(index.Dats()[0].name, "Mega Drive, 32X");
    EXPECT_EQ(index.Dats()[0].games, 2u);
    EXPECT_EQ(index.Dats()[0].unmatchableGames, 3u);
    EXPECT_TRUE(notes.faults.empty());
    EXPECT_EQ(notes.unmatchable,
              (std::vector<std::string>{
                  "lists.xml:13: software \"cont1\" (Continued One) cannot be matched: a chip loaded with \"continue\" "
                  "(game left out), and 1 more game left out for the same reason",
                  "lists.xml:33: software \"byte8\" (Byte In Eight) cannot be matched: a chip loaded with \"load16_byte\" "
                  "in an area not of big-endian 16-bit words (game left out)"}));

    // The report tool: told on standard error, exit 0, the good image Ok.
    TempDir dir;
    const std::string dat = dir.Write("lists.xml", Bytes(list.begin(), list.end()));
    dir.MakeFolder("roms");
    dir.Write("roms/good.md", image);
    const ProcessResult report = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, (dir.path() / "roms").string()});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("\tOk(Good (World))\n"), std::string::npos) << report.out;
    EXPECT_NE(report.err.find("cannot be matched: a chip loaded with \"continue\""), std::string::npos) << report.err;
    const ProcessResult missing =
        RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--missing", (dir.path() / "roms").string()});
    EXPECT_EQ(missing.out.find("Good (World)"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("Mega Drive, 32X\tOther (World) [other]\to.ic1\t32768\t"), std::string::npos)
        << missing.out;
    const ProcessResult have = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--have", (dir.path() / "roms").string()});
    EXPECT_NE(have.out.find("Mega Drive, 32X\tGood (World) [good]\tgood.md\n"), std::string::npos) << have.out;
    // A fixdat names a software by its short name, as MAME keeps its set.
    const ProcessResult fixdat =
        RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--missing", "--format", "xml", (dir.path() / "roms").string()});
    EXPECT_NE(fixdat.out.find("<game name=\"other\">\n\t\t<description>Other (World)</description>"), std::string::npos)
        << fixdat.out;
}

}  // namespace
}  // namespace tavrel
