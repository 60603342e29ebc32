// Headers of more kinds than the plain cartridge's: a 32X image's second
// header, images past 4 MiB with and without the SSF mapper, the one-digit
// region, the backup RAM's type, a header shifted by one byte, and SGDK's
// default header.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/diagnostics.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "common/header_explanation.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"
#include "tests/translation_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::HeaderFields;
using testing::TempDir;

HeaderExplanation Explain(const Bytes& bytes) {
    SetDiagnosticStream(nullptr);
    const ReadOnlyFile file(bytes.data(), bytes.size());
    HeaderExplanation explanation;
    EXPECT_TRUE(ExplainImage(file, "image", &explanation));
    return explanation;
}

// The window says every sentence of the page in Japanese: each pattern it
// uses has a translation that fills the same places, and each part no
// column names has its Japanese name.
void ExpectSaidInJapanese(const HeaderExplanation& e) {
    std::vector<const Phrase*> phrases{&e.identified, &e.sizeNote, &e.padding};
    for (const Phrase& note : e.notes) phrases.push_back(&note);
    for (const HeaderField& field : e.fields) {
        if (!field.hasColumn) {
            EXPECT_EQ(testing::JapaneseSentences("HeaderExplanation").count(field.name), 1u)
                << "no Japanese for the part " << field.name;
        }
        phrases.insert(phrases.end(), {&field.where, &field.text});
        for (const Phrase& note : field.notes) phrases.push_back(&note);
        for (const HeaderFault& fault : field.faults) phrases.insert(phrases.end(), {&fault.problem, &fault.fix});
    }
    for (const Phrase* phrase : phrases) testing::ExpectSaidInJapanese(*phrase, "HeaderExplanation");
}

void Put32(Bytes& rom, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) rom[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The stored checksum made right again after bytes past 0x200 changed.
void Resum(Bytes& rom) {
    const std::uint16_t sum = testing::RomWordSum(rom, rom.size());
    rom[0x18E] = static_cast<std::uint8_t>(sum >> 8);
    rom[0x18F] = static_cast<std::uint8_t>(sum);
}

// A 32X image: "MARS CHECK MODE " at 0x3C0, then the SH-2 program's
// source, destination and size, the entry points and the vector bases.
Bytes Mars(std::size_t size, std::uint32_t source, std::uint32_t destination, std::uint32_t length,
           std::uint32_t masterEntry = 0x06000240) {
    HeaderFields fields;
    fields.systemType = "SEGA 32X";
    Bytes rom = testing::MakeRom(size, fields, 21);
    std::memcpy(rom.data() + 0x3C0, "MARS CHECK MODE ", 16);
    Put32(rom, 0x3D0, 0);
    Put32(rom, 0x3D4, source);
    Put32(rom, 0x3D8, destination);
    Put32(rom, 0x3DC, length);
    Put32(rom, 0x3E0, masterEntry);
    Put32(rom, 0x3E4, 0x06000244);
    Put32(rom, 0x3E8, 0x06000000);
    Put32(rom, 0x3EC, 0x06000120);
    Resum(rom);
    return rom;
}

struct Case {
    std::string what;
    Bytes rom;
    std::vector<std::string> says;  // in the page's text
    std::vector<std::string> faults;  // "field: start of problem", in order; blocking ones marked "!"
};

TEST(HeaderKinds, WhatThePageKnows) {
    std::vector<Case> cases;
    cases.push_back({"a good 32X image",
                     Mars(0x40000, 0x800, 0, 0x1000),
                     {"a 32X image: its second header, \"MARS CHECK MODE\" at ROM offset 0x3C0",
                      "32X program (ROM offset 0x3D4, 12 bytes",
                      "text     ROM offset 0x00000800, to SDRAM offset 0x00000000 (address 0x06000000), 4,096 bytes",
                      "text     master 0x06000240, slave 0x06000244", "No faults."},
                     {}});
    cases.push_back({"a 32X program past the image's end",
                     Mars(0x40000, 0x3F000, 0, 0x2000),
                     {},
                     {"!32X program: the SH-2 program, 8,192 bytes from ROM offset 0x3F000, runs past the image's end"}});
    cases.push_back({"a 32X program larger than the SDRAM, an entry outside it",
                     Mars(0x80000, 0x800, 0x30000, 0x20000, 0x02000800),
                     {},
                     {"!32X program: the SH-2 program, 131,072 bytes copied to SDRAM offset 0x30000, does not fit",
                      "32X entry points: the master SH-2's entry point, 0x02000800, is outside the SDRAM"}});
    {
        Bytes big = testing::MakeRom(0x420000, {}, 22);
        cases.push_back({"past 4 MiB without a mapper", big, {},
                         {"ROMSize: the image is 4,325,376 bytes: without a mapper the console addresses only 4 MiB"}});
        HeaderFields ssf;
        ssf.systemType = "SEGA SSF";
        ssf.romEnd = 0x3FFFFF;
        cases.push_back({"the SSF mapper's 4 MiB window", testing::MakeRom(0x500000, ssf, 23),
                         {"the ROM end 0x003FFFFF is the 4 MiB window the console sees"}, {}});
        ssf.romEnd = 0;
        cases.push_back({"the SSF mapper, the whole size", testing::MakeRom(0x500000, ssf, 23), {"No faults."}, {}});
    }
    {
        HeaderFields f;
        f.regions = "4";
        cases.push_back({"one hex digit: the Americas", testing::MakeRom(0x20000, f, 24),
                         {"4 is a bit mask (1 Japan, 2 Asia (PAL), 4 the Americas, 8 Europe): the Americas"}, {}});
        f.regions = "F";
        cases.push_back({"one hex digit: all", testing::MakeRom(0x20000, f, 24),
                         {"F is a bit mask (1 Japan, 2 Asia (PAL), 4 the Americas, 8 Europe): Japan, Asia (PAL), the "
                          "Americas, Europe"},
                         {}});
    }
    {
        HeaderFields f;
        f.sramTag = "RA";
        f.sramCode1 = 0xF8;
        f.sramStart = 0x200001;
        f.sramEnd = 0x203FFF;
        cases.push_back({"backup RAM on odd bytes", testing::MakeRom(0x20000, f, 25),
                         {"type 0xF8: backed up (kept when the console is off), on odd addresses only; 0x00200001 to "
                          "0x00203FFF holds 8,192 bytes"},
                         {}});
        f.sramCode1 = 0xA0;
        f.sramStart = 0x200000;
        f.sramEnd = 0x20FFFF;
        cases.push_back({"work RAM on both bytes", testing::MakeRom(0x20000, f, 25),
                         {"type 0xA0: not backed up (lost when the console is off), on both bytes of each word; "
                          "0x00200000 to 0x0020FFFF holds 65,536 bytes"},
                         {}});
        f.sramTag = "XY";
        cases.push_back({"no RA: the whole block asked for", testing::MakeRom(0x20000, f, 25), {"write 52 41 F8 20 00 20 00 01 00 20 3F FF"},
                         {"SRAMInfo: the SRAM block starts with \"XY\""}});
    }
    {
        HeaderFields f;
        f.ioSupport = "JD";
        f.productCode = "00000000-00";
        f.ramStart = 0xFFFF0000;
        f.ramEnd = 0xFFFFFFFF;
        cases.push_back({"SGDK's default header", testing::MakeRom(0x20000, f, 26),
                         {"Note       this header is SGDK's default", "src/boot/rom_head.c",
                          "0xFFFF0000 to 0xFFFFFFFF is the work RAM, 0x00FF0000 to 0x00FFFFFF"},
                         {"CartCode: the serial \"00000000-00\" is a placeholder"}});
        f.productCode = "12345678-01";
        f.ioSupport = "JX";
        cases.push_back({"an unknown device elsewhere", testing::MakeRom(0x20000, f, 26), {},
                         {"SupDevice: a device letter is none that the list knows"}});
        // One rule for "D": SGDK writes it into builds with real serials too.
        f.ioSupport = "JD";
        cases.push_back({"SGDK's devices with a serial of its own", testing::MakeRom(0x20000, f, 26),
                         {"\"D\" is no device the list knows; SGDK's default header writes it"}, {}});
        // The work RAM repeats every 64 KiB from 0x00E00000.
        f.ioSupport = "J";
        f.ramStart = 0x00E00000;
        f.ramEnd = 0x00E0FFFF;
        cases.push_back({"the work RAM as it repeats", testing::MakeRom(0x20000, f, 26),
                         {"0x00E00000 to 0x00E0FFFF is the work RAM as it repeats below 0x00FF0000"}, {}});
        f.ramStart = 0x00D00000;
        f.ramEnd = 0x00D0FFFF;
        cases.push_back({"no RAM there", testing::MakeRom(0x20000, f, 26), {},
                         {"RAMSize: the RAM range 0x00D00000 to 0x00D0FFFF is not within the console's work RAM"}});
    }
    {
        // Everything from 0x100 on one byte late: a byte came in before it.
        Bytes rom = testing::MakeRom(0x20000, {}, 27);
        rom.insert(rom.begin() + 0x100, 0x4E);
        rom.pop_back();
        cases.push_back({"a header one byte late", rom, {},
                         {"!SEGA_ID: the header's fields start one byte late: \"SEGA\" and the work RAM range stand at ROM "
                          "offsets 0x101 and 0x1A9"}});
    }
    {
        HeaderFields f;
        f.systemType = "SEGA MEGA DRIV";
        cases.push_back({"a misspelt system name that boots", testing::MakeRom(0x20000, f, 29),
                         {"note     the system name \"SEGA MEGA DRIV  \" is none of the machines' own"}, {}});
        f.systemType = " SEGA GENESIS";
        cases.push_back({"the accepted variant", testing::MakeRom(0x20000, f, 29), {"No faults."}, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderExplanation e = Explain(c.rom);
        ExpectSaidInJapanese(e);
        const std::string page = ExplanationText(e);
        for (const std::string& text : c.says) EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
        std::vector<std::string> faults;
        for (const auto& [field, fault] : e.Faults()) {
            faults.push_back((fault->blocking ? "!" : "") + field->name + ": " + fault->problem.English());
        }
        ASSERT_EQ(faults.size(), c.faults.size()) << page;
        for (std::size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i].rfind(c.faults[i], 0), 0u) << faults[i];
    }
}

// The sentences the kinds above and the random headers below may miss are
// said in Japanese too: each layout's way of finding the header, a file's
// bytes past the image, a CD's boot header, and faults of every field.
TEST(HeaderKinds, EveryPageIsSaidInJapanese) {
    std::vector<Bytes> files;
    HeaderFields faulty;
    faulty.systemType = "  SEGA GENESIS";
    faulty.productType = "ZZ";
    faulty.productCode = "00000000-00";
    faulty.ioSupport = "JQ";
    faulty.romStart = 0x200;
    faulty.romEnd = 0x3FFFFF;
    faulty.ramStart = 0x00100000;
    faulty.sramTag = "RA";
    faulty.sramCode1 = 0x12;
    faulty.sramCode2 = 0x00;
    faulty.sramStart = 0x100000;
    faulty.sramEnd = 0x0FFFFF;
    faulty.modemInfo = "XX";
    faulty.regions = "JQ";
    faulty.checksum = 0x1234;
    files.push_back(testing::MakeRom(0x20000, faulty, 40));
    // Some layouts are found only by "SEGA" where the console looks for it.
    faulty.systemType = "SEGA MEGA DRIVE";
    const Bytes rom = testing::MakeRom(0x20000, faulty, 40);
    for (int layout = 1; layout <= 6; ++layout) files.push_back(testing::EncodeLayout(rom, layout));
    Bytes partial = testing::EncodeLayout(testing::MakeRom(0x10000, {}, 41), kLayoutSmdNoHeader);
    partial.resize(partial.size() + 100, 0);
    files.push_back(partial);
    Bytes odd = testing::EncodeLayout(testing::MakeRom(0x10000, {}, 42), kLayoutMdNoHeader);
    odd.push_back(0);
    files.push_back(odd);
    files.push_back(testing::MakeRom(0x8001, {}, 43));
    HeaderFields disc;
    disc.systemType = "SEGADISCSYSTEM";
    files.push_back(testing::MakeRom(0x8000, disc, 44));
    Bytes text = testing::MakeRom(0x8000, {}, 45);
    text[0x125] = 0x07;
    files.push_back(text);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const HeaderExplanation e = Explain(files[i]);
        ExpectSaidInJapanese(e);
    }
}

// --check on 32X builds: a good one passes, one whose SH-2 program runs past
// the image's end fails.
TEST(HeaderKinds, CheckGatesA32XBuild) {
    TempDir dir;
    const auto check = [](const std::string& path) {
        return testing::RunProcess({TAVREL_REPORT_PATH, "--check", path});
    };
    const testing::ProcessResult good = check(dir.Write("good.32x", Mars(0x40000, 0x800, 0, 0x1000)));
    EXPECT_EQ(good.exitCode, 0) << good.err;
    const testing::ProcessResult cut = check(dir.Write("cut.32x", Mars(0x40000, 0x3F000, 0, 0x2000)));
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("32X program: the SH-2 program, 8,192 bytes from ROM offset 0x3F000, runs past"),
              std::string::npos)
        << cut.err;
}

// Every real image's page is whole: each field through the regions, and the
// summary, whatever bytes its fields hold.
TEST(HeaderKinds, RealImagesGetTheWholePage) {
    const std::string folder = testing::RealRomFolder();
    if (folder.empty()) GTEST_SKIP() << "no real images beside the project";
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bin") continue;
        const testing::ProcessResult page = testing::RunProcess({TAVREL_REPORT_PATH, "--explain", entry.path().string()});
        EXPECT_EQ(page.exitCode, 0) << entry.path();
        EXPECT_NE(page.out.find("\n  Country (ROM offset 0x1F0, 16 bytes"), std::string::npos) << page.out;
        const bool summary = page.out.ends_with("No faults.\n") || page.out.ends_with("need your choice.\n");
        EXPECT_TRUE(summary) << page.out.substr(page.out.size() > 200 ? page.out.size() - 200 : 0);
        ++pages;
    }
    EXPECT_GT(pages, 0);
}

// Any bytes in the header and the 32X area, in any layout and at odd sizes:
// the page is whole, every write of a fix lies in the file (or appends one
// byte), and a few rounds of fixes leave nothing more to write: what a build
// would still stop on then needs the developer's choice (a 32X program's
// place).
TEST(HeaderKinds, AnyHeaderBytesGiveAWholePageAndFixesThatHold) {
    std::uint32_t state = 2463534242u;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int unsettled = 0;
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = 0x8000 + (next() % 4) * 0x4000 + (round % 3 == 0 ? next() % 3 : 0);
        Bytes rom = testing::MakeRom(size, {}, next());
        for (int k = 0; k < 24; ++k) rom[0x100 + next() % 0x100] = static_cast<std::uint8_t>(next());
        if (round % 2 == 0) std::memcpy(rom.data() + 0x3C0, "MARS CHECK MODE ", 16);
        for (int k = 0; k < 8; ++k) rom[0x3C0 + next() % 0x40] = static_cast<std::uint8_t>(next());
        const int layout = static_cast<int>(1 + next() % 6);
        if ((layout == 2 || layout == 6) && size % 0x4000 != 0) continue;
        Bytes file = testing::EncodeLayout(rom, layout);
        SetDiagnosticStream(nullptr);
        bool settled = false;
        for (int fix = 0; fix < 5 && !settled; ++fix) {
            const ReadOnlyFile image(file.data(), file.size());
            HeaderExplanation e;
            if (!ExplainImage(image, "image", &e)) {
                settled = fix == 0;  // no header to begin with; a fix never loses one
                break;
            }
            ExpectSaidInJapanese(e);
            const std::string page = ExplanationText(e);
            ASSERT_TRUE(page.ends_with("No faults.\n") || page.ends_with("need your choice.\n")) << page;
            ASSERT_EQ(page.find('\0'), std::string::npos) << page.substr(page.find('\0') > 200 ? page.find('\0') - 200 : 0, 300);
            bool writes = false;
            for (const auto& [field, fault] : e.Faults()) {
                for (const ByteWrite& write : fault->writes) {
                    ASSERT_LE(write.fileOffset + write.bytes.size(), file.size() + 1) << field->name;
                    writes = true;
                }
            }
            if (!writes) {
                settled = true;
                for (const auto& [field, fault] : e.Faults()) {
                    EXPECT_FALSE(fault->blocking && field->romOffset < 0x200) << field->name << ": " << fault->problem.English();
                }
                break;
            }
            ApplyFixes(e, &file);
        }
        unsettled += !settled;
    }
    EXPECT_EQ(unsettled, 0) << "images whose fixes went on past five rounds";
}

// A header one byte late is mended in rounds by --fix-to: moved to where it
// belongs, then its own faults (the checksum the move changed) fixed.
TEST(HeaderKinds, AShiftedHeaderIsMovedBack) {
    TempDir dir;
    Bytes rom = testing::MakeRom(0x20000, {}, 28);
    rom.insert(rom.begin() + 0x100, 0x4E);
    const std::string image = dir.Write("late.bin", rom);
    const auto report = [](std::vector<std::string> args) {
        args.insert(args.begin(), TAVREL_REPORT_PATH);
        return testing::RunProcess(args);
    };
    EXPECT_EQ(report({"--check", image}).exitCode, 1);
    const testing::ProcessResult fix = report({"--fix-to", image + ".fixed", image});
    ASSERT_EQ(fix.exitCode, 0) << fix.err << fix.out;
    EXPECT_NE(fix.out.find("fixed SEGA_ID: the header's fields start one byte late"), std::string::npos) << fix.out;
    const testing::ProcessResult check = report({"--check", image + ".fixed"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    std::ifstream in(image + ".fixed", std::ios::binary);
    const Bytes fixed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(fixed.size(), 0x200u);
    EXPECT_EQ(std::memcmp(fixed.data() + 0x100, "SEGA MEGA DRIVE ", 16), 0);
    EXPECT_EQ(std::memcmp(fixed.data() + 0x120, rom.data() + 0x121, 48), 0) << "the titles moved with it";
}

}  // namespace
}  // namespace tavrel
