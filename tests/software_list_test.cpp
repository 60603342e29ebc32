// MAME software lists as DATs: each <software> a game named by its
// description, its image matched whole against the chips of its board as
// the cartridge maps them (at offsets, words swapped, 8-bit chips side by
// side), and entries whose chips cannot be rebuilt told once, never matched.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The CRC32 and SHA-1 are taken over the chip's own bytes as given, so callers pass chips already
// swapped or split. The loadflag attribute is left out when `flag` is empty.
std::string RomTag(const std::string& name, const Bytes& chip, const std::string& offset, const std::string& flag) {
    const std::string crc = testing::Crc32Hex(chip);
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(chip.data(), chip.size(), sha1, &length, EVP_sha1(), nullptr);
    return "<rom name=\"" + name + "\" size=\"" + std::to_string(chip.size()) + "\" crc=\"" + crc + "\" sha1=\"" +
           testing::Hex(sha1, length) + "\" offset=\"" + offset + "\"" +
           (flag.empty() ? "" : " loadflag=\"" + flag + "\"") + "/>";
}

// The serial T-12345 lets verdicts fall back to naming the game by serial. Passing "" as `area`
// leaves the ROM area without width or endianness attributes.
std::string Software(const std::string& name, const std::string& description, const std::string& roms,
                     const std::string& area = "width=\"16\" endianness=\"big\"") {
    return "\t<software name=\"" + name + "\">\n\t\t<description>" + description +
           "</description>\n\t\t<info name=\"serial\" value=\"T-12345\"/>\n"
           "\t\t<part name=\"cart\" interface=\"megadriv_cart\">\n\t\t\t<dataarea name=\"rom\" " + area +
           " size=\"1048576\">\n\t\t\t\t" + roms + "\n\t\t\t</dataarea>\n\t\t\t<dataarea name=\"sram\" size=\"8192\"/>\n"
           "\t\t</part>\n\t</software>\n";
}

// The list's description is what names the DAT, as the name check further down shows.
std::string List(const std::string& software) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
           "<softwarelist name=\"megadriv\" description=\"Sega Mega Drive / Genesis cartridges\">\n" + software +
           "</softwarelist>\n";
}

// Copies `count` bytes starting at `from`; from + count must not exceed image.size().
Bytes Part(const Bytes& image, std::size_t from, std::size_t count) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Swaps each byte pair; an odd last byte stays put, so {0, 1, 2} gives {1, 0, 2}.
Bytes Swapped(Bytes bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Lane 0 takes the even bytes and lane 1 the odd ones: {0..7} gives {1, 3, 5, 7} for lane 1.
Bytes Lane(const Bytes& image, std::size_t lane) {
    Bytes out;
    for (std::size_t i = lane; i < image.size(); i += 2) out.push_back(image[i]);
    return out;
}

// Where chips lie, and the boards that cannot be an image.
TEST(ChipLayouts, BoardsFillTheImageOrSayWhyNot) {
    using Kind = ChipPlace::Kind;
    // Each chip is {offset, size, kind}. An every-other-byte chip of size 4 spreads over 8 image
    // bytes, so two such chips at 1 and 0 fill 0 to 7, and a swapped chip fills 8 to 15: 16 in
    // all.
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
        // The message shows the reason whenever the verdict is unexpected.
        EXPECT_EQ(ImageOfChips(c.chips, &size, &why), c.size != 0) << why.English();
        if (c.size != 0) {
            EXPECT_EQ(size, c.size);
        }
        // A board that makes an image gives no reason at all, so why stays empty.
        EXPECT_EQ(why.English(), c.why);
        if (c.size == 0) testing::ExpectSaidInJapanese(why, "DatReading");
    }
    const Bytes image = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<unsigned char> out;
    // Image bytes 2 to 5 (2, 3, 4, 5) with each pair swapped give 3, 2, 5, 4.
    ChipBytes(image.data(), {2, 4, Kind::kSwappedWords}, &out);
    EXPECT_EQ(out, (std::vector<unsigned char>{3, 2, 5, 4}));
    // Starting at byte 1, every second byte, three of them: 1, 3, 5.
    ChipBytes(image.data(), {1, 3, Kind::kEveryOtherByte}, &out);
    EXPECT_EQ(out, (std::vector<unsigned char>{1, 3, 5}));
}

// One image, and the boards that make it or do not.
TEST(SoftwareLists, ImagesAreMatchedAsTheirBoardsMapThem) {
    SetDiagnosticStream(nullptr);
    testing::HeaderFields fields;
    fields.overseasTitle = "BOARD";
    const Bytes image = testing::MakeRom(0x8000, fields, 41);
    // Half is 0x4000, the offset written for the second chip in the split cases.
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
    // The same image as an SMD file with a lead block; 0x8000 bytes is two whole blocks.
    const std::string smd = dir.Write("board.smd", testing::EncodeLayout(image, kLayoutSmdAddedHeader));
    for (const auto& c : cases) {
        // A fresh index per case, since each case is a different list.
        DatIndex index;
        std::string error;
        ASSERT_TRUE(ParseDat(List(Software("board", "Board", c.roms)), "md.xml", index, &error)) << error;
        EXPECT_EQ(index.Dats()[0].name, "Sega Mega Drive / Genesis cartridges");
        // The serial passed last is why the unmatched cases name "serial T-12345".
        EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(path.c_str()), kLayoutBinNoHeader, index, nullptr, "T-12345").text,
                  c.verdict)
            << c.roms;
        // The same in another layout, the board whole in the tally.
        const DatVerdict verdict = VerifyAgainstDats(ReadOnlyFile(smd.c_str()), kLayoutSmdAddedHeader, index);
        if (c.verdict != "Ok(Board)") continue;
        EXPECT_EQ(verdict.text, "Ok(Board)") << c.roms;
        DatTally tally(index);
        // Feeding the verdict's chips as one row must make the board's game count as found.
        tally.Row("board.smd", verdict.roms);
        EXPECT_EQ(tally.FoundGames(), std::vector<std::size_t>{1}) << c.roms;
        // Kept digests cannot match a board: it is read.
        ImageDigests kept;
        kept.known = true;
        kept.size = image.size();
        kept.crc32 = testing::Crc32Of(image);
        kept.paddingFrom = image.size();
        // The condition leaves out the single unswapped chip, where a chip's bytes equal the image
        // itself.
        if (index.Size() > 1 || c.roms.find("swap") != std::string::npos) {
            EXPECT_FALSE(VerdictFromDigests(kept, index, {})) << c.roms;
        }
    }
}

// Entries whose chips are loaded in ways that cannot be rebuilt are named
// once for each reason, never matched, and are no fault of the list; each
// list of <softwarelists> is a DAT of its own, by its own name.
TEST(SoftwareLists, WhatCannotBeRebuiltIsToldOnce) {
    SetDiagnosticStream(nullptr);
    const Bytes image = testing::MakeRom(0x8000, {}, 42);
    const Bytes other = testing::MakeRom(0x8000, {}, 43);
    // A second, nameless chip that continues the first with the "continue" flag, which cannot be
    // rebuilt into an image.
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
    ASSERT_EQ(index.Dats().size(), 2u);
    EXPECT_EQ(index.Dats()[0].name, "Mega Drive");
    // Each <softwarelist> becomes a DAT of its own, named by the file and "#" plus the list's
    // name.
    EXPECT_EQ(index.Dats()[0].file, "lists.xml#megadriv");
    EXPECT_EQ(index.Dats()[0].games, 1u);
    // cont1, cont2 and byte8 are left out; only good counts as a game.
    EXPECT_EQ(index.Dats()[0].unmatchableGames, 3u);
    EXPECT_EQ(index.Dats()[1].name, "32X");
    EXPECT_EQ(index.Dats()[1].file, "lists.xml#32x");
    EXPECT_EQ(index.Dats()[1].games, 1u);
    // Entries that cannot be rebuilt are no fault of the list.
    EXPECT_TRUE(notes.faults.empty());
    // One line per reason, at the first entry's line in the text; later entries with the same
    // reason are only counted ("1 more game").
    EXPECT_EQ(notes.unmatchable,
              (std::vector<std::string>{
                  "lists.xml:13: software \"cont1\" (Continued One) cannot be matched: a chip loaded with \"continue\" "
                  "(game left out), and 1 more game left out for the same reason",
                  "lists.xml:33: software \"byte8\" (Byte In Eight) cannot be matched: an 8-bit chip without the chip "
                  "beside it (game left out)"}));

    // The report tool: told on standard error, exit 0, the good image Ok.
    TempDir dir;
    const std::string dat = dir.Write("lists.xml", Bytes(list.begin(), list.end()));
    dir.MakeFolder("roms");
    dir.Write("roms/good.md", image);
    // Unmatchable entries are told on standard error without changing the exit code; the good
    // image still gets its verdict on standard output.
    const ProcessResult report = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, (dir.path() / "roms").string()});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("\tOk(Good (World))\n"), std::string::npos) << report.out;
    EXPECT_NE(report.err.find("cannot be matched: a chip loaded with \"continue\""), std::string::npos) << report.err;
    // --missing must list Other from the 32X list (list name, description with short name, chip
    // name, size) and not the good game already found.
    const ProcessResult missing =
        RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--missing", (dir.path() / "roms").string()});
    EXPECT_EQ(missing.out.find("Good (World)"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("\n32X\tOther (World) [other]\to.ic1\t32768\t"), std::string::npos)
        << missing.out;
    // --have names the list, the game and the file that matched it.
    const ProcessResult have = RunProcess({TAVREL_REPORT_PATH, "--dat", dat, "--have", (dir.path() / "roms").string()});
    EXPECT_NE(have.out.find("\nMega Drive\tGood (World) [good]\tgood.md\n"), std::string::npos) << have.out;
    // A fixdat for each list, naming a software by its short name, as MAME
    // keeps its set.
    const std::string fixdats = dir.MakeFolder("fixdats");
    const ProcessResult fixdat = RunProcess(
        {TAVREL_REPORT_PATH, "--dat", dat, "--missing", "--fixdat-dir", fixdats, (dir.path() / "roms").string()});
    EXPECT_EQ(fixdat.exitCode, 0) << fixdat.err;
    // Fixdats are named after each DAT's name.
    std::ifstream written(fixdats + "/32X (fixdat).xml");
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // The game is named by its short name, with its description kept.
    EXPECT_NE(text.find("<game name=\"other\">\n\t\t<description>Other (World)</description>"), std::string::npos) << text;
    // No fixdat is written for a list that has nothing missing.
    EXPECT_FALSE(std::filesystem::exists(fixdats + "/Mega Drive (fixdat).xml")) << "nothing of it is missing";
}


// Numbers, offsets and areas as MAME reads them: a chip without an offset
// lies at 0; offsets and sizes in C's forms; an area of MAME's default
// width takes its chips' load flags as they say; a board whose size is not
// known is named, never a board of size 0.
TEST(SoftwareLists, ChipsAsMameReadsThem) {
    SetDiagnosticStream(nullptr);
    const Bytes image = testing::MakeRom(0x8000, {}, 44);
    const std::size_t half = image.size() / 2;
    // The size is passed as text, so cases can write it in hex, octal or decimal forms; no SHA-1
    // is given.
    const auto rom = [](const std::string& name, const Bytes& chip, const std::string& size, const std::string& rest) {
        return "<rom name=\"" + name + "\" size=\"" + size + "\" crc=\"" + testing::Crc32Hex(chip) + "\" " + rest + "/>";
    };
    const struct {
        std::string roms;
        std::string area;
        std::string verdict;  // "" for a software that is not a game
        std::string why;      // why not
    } cases[] = {
        {rom("a.ic1", image, "32768", ""), "width=\"16\" endianness=\"big\"", "Ok(Chips)", ""},
        {rom("a.ic1", image, "0x8000", ""), "", "Ok(Chips)", ""},
        {rom("a.ic1", Part(image, 0, half), "16384", "") + rom("a.ic2", Part(image, half, half), "040000", "offset=\"0x4000\""),
         "width=\"16\" endianness=\"big\"", "Ok(Chips)", ""},
        {rom("a.ic1", Part(image, 0, half), "0X4000", "offset=\"00000\"") +
             rom("a.ic2", Part(image, half, half), "16384", "offset=\"16384\""),
         "", "Ok(Chips)", ""},
        // 8-bit chips side by side, in an area of bytes or of words.
        {rom("u1", Lane(image, 1), "16384", "offset=\"0x000001\" loadflag=\"load16_byte\"") +
             rom("u2", Lane(image, 0), "16384", "offset=\"0x000000\" loadflag=\"load16_byte\""),
         "", "Ok(Chips)", ""},
        {rom("u1", Lane(image, 1), "16384", "offset=\"1\" loadflag=\"load16_byte\"") +
             rom("u2", Lane(image, 0), "16384", "offset=\"0\" loadflag=\"load16_byte\""),
         "width=\"8\"", "Ok(Chips)", ""},
        {rom("a.ic1", Swapped(image), "32768", "loadflag=\"load16_word_swap\""), "", "Ok(Chips)", ""},
        // Two chips without offsets both lie at 0.
        {rom("a.ic1", Part(image, 0, half), "16384", "") + rom("a.ic2", Part(image, half, half), "16384", ""),
         "width=\"16\" endianness=\"big\"", "", "chips that overlap"},
        {"<rom name=\"a.ic1\" crc=\"" + testing::Crc32Hex(Part(image, 0, half)) + "\" sha1=\"" + std::string(40, '1') +
             "\"/><rom name=\"a.ic2\" crc=\"" + testing::Crc32Hex(Part(image, half, half)) + "\" sha1=\"" +
             std::string(40, '2') + "\" offset=\"0x4000\"/>",
         "width=\"16\" endianness=\"big\"", "", "a chip without a size"},
        {rom("a.ic1", image, "32768", "offset=\"0x\""), "", "", "a chip at the offset \"0x\", which is no number"},
        {rom("a.ic1", image, "32768", "offset=\"08\""), "", "", "a chip at the offset \"08\", which is no number"},
        {rom("u1", Lane(image, 1), "16384", "offset=\"1\" loadflag=\"load16_byte\"") +
             rom("u2", Lane(image, 0), "16384", "offset=\"0\" loadflag=\"load16_byte\""),
         "width=\"16\" endianness=\"little\"", "",
         "a chip loaded with \"load16_byte\" in an area not of big-endian 16-bit words"},
    };
    TempDir dir;
    const std::string path = dir.Write("chips.bin", image);
    for (const auto& c : cases) {
        // A second software, "other", keeps a game in the list when "chips" is left out: 1 game
        // then, 2 otherwise.
        const std::string list = "<softwarelist name=\"megadriv\" description=\"MD\">\n<software name=\"chips\">"
                                 "<description>Chips</description><part name=\"cart\" interface=\"megadriv_cart\">"
                                 "<dataarea name=\"rom\" " + c.area + " size=\"32768\">" + c.roms +
                                 "</dataarea></part></software>\n<software name=\"other\"><description>Other</description>"
                                 "<part name=\"cart\" interface=\"megadriv_cart\"><dataarea name=\"rom\" size=\"4\">"
                                 "<rom name=\"o\" size=\"4\" crc=\"00000001\"/></dataarea></part></software>\n"
                                 "</softwarelist>\n";
        DatIndex index;
        std::string error;
        DatNotes notes;
        ASSERT_TRUE(ParseDat(list, "md.xml", index, &error, &notes)) << error << c.roms;
        if (c.verdict.empty()) {
            EXPECT_EQ(index.Dats()[0].games, 1u) << c.roms;
            ASSERT_EQ(notes.unmatchable.size(), 1u) << c.roms;
            EXPECT_EQ(notes.unmatchable[0], "md.xml:2: software \"chips\" (Chips) cannot be matched: " + c.why +
                                                " (game left out)");
            continue;
        }
        EXPECT_TRUE(notes.unmatchable.empty()) << c.roms << notes.unmatchable[0];
        EXPECT_EQ(index.Dats()[0].games, 2u) << c.roms;
        // The plain image must match the chips as each case lays them out.
        EXPECT_EQ(VerifyAgainstDats(ReadOnlyFile(path.c_str()), kLayoutBinNoHeader, index).text, c.verdict) << c.roms;
    }
}

// MAME's own lists, as a collector downloads them: every software whose
// chips can be rebuilt is a game, the rest counted once by reason.
TEST(SoftwareLists, MamesOwnListsReadWhole) {
    const std::string folder = testing::SourceFolder() + "/../shared/dats/mame";
    // Skipped, not failed, when MAME's lists are not beside the source.
    if (!std::filesystem::exists(folder + "/megadriv.xml")) {
        GTEST_SKIP() << "MAME's lists are not beside the source (../shared/dats/mame)";
    }
    const struct {
        std::string file;
        std::size_t games;
        std::size_t unmatchable;
        std::vector<std::string> reasons;  // how each reason's line ends
    } lists[] = {
        {"megadriv.xml", 2408, 21,
         {"bytes that no chip fills (game left out), and 7 more games left out for the same reason",
          "an 8-bit chip without the chip beside it (game left out), and 2 more games left out for the same reason",
          "a chip loaded with \"continue\" (game left out), and 5 more games left out for the same reason",
          "a chip loaded with \"reload\" (game left out), and 3 more games left out for the same reason"}},
        // 27 more <software> stand inside a comment.
        {"32x.xml", 205, 0, {}},
    };
    for (const auto& list : lists) {
        DatIndex index;
        std::string error;
        DatNotes notes;
        // LoadDat reads the file from disk, where the earlier tests parsed text in memory.
        ASSERT_TRUE(LoadDat(folder + "/" + list.file, index, &error, &notes)) << error;
        EXPECT_EQ(index.Dats()[0].games, list.games) << list.file;
        EXPECT_EQ(index.Dats()[0].unmatchableGames, list.unmatchable) << list.file;
        EXPECT_TRUE(notes.faults.empty()) << list.file << notes.faults[0];
        ASSERT_EQ(notes.unmatchable.size(), list.reasons.size()) << list.file;
        for (std::size_t i = 0; i < list.reasons.size(); ++i) {
            // Only each line's ending is checked, since the software named first and its line
            // number lead the line.
            EXPECT_TRUE(notes.unmatchable[i].ends_with(list.reasons[i])) << notes.unmatchable[i];
        }
    }
    // Doom's and Virtua Racing Deluxe's two chips, at 0 and 0x200000 in an area of
    // MAME's default width: a board of 3 MiB.
    DatIndex index;
    std::string error;
    ASSERT_TRUE(LoadDat(folder + "/32x.xml", index, &error)) << error;
    // 3 << 20 is 3145728 bytes: a chip at 0x200000 (2 MiB) that is 1 MiB long ends the board at 3
    // MiB.
    EXPECT_EQ(index.ChipGamesOfSize(3 << 20).size(), 2u);  // doom and vrdx
}
}  // namespace
}  // namespace tavrel
