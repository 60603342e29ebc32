// A header explained field by field: each fault found where it is, in
// every layout, with the bytes that mend it; --check for builds; files
// without a header told, not dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>

#include "analysis/diagnostics.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "common/header_explanation.h"
#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::HeaderFields;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

constexpr std::size_t kSize = 0x20000;

struct Explained {
    HeaderExplanation explanation;
    InfoRow row{};
};

Explained Explain(const Bytes& bytes, int* layout = nullptr) {
    SetDiagnosticStream(nullptr);
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    const ReadOnlyFile file(std::move(copy), bytes.size());
    RomHeader header{};
    const int found = LocateRomHeader(file, &header);
    if (layout != nullptr) *layout = found;
    Explained out;
    ImageSums sums;
    BuildInfoRow(file, "image", found, header, &out.row, &sums);
    out.explanation = ExplainHeader(file, "image", found, header, out.row, sums.checksum);
    return out;
}

const HeaderField* FieldNamed(const HeaderExplanation& explanation, const std::string& name) {
    for (const HeaderField& field : explanation.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X %02X", value >> 8, value & 0xFF);
    return text;
}

// One fault each, in the plain, SMD and MD layouts: the fault is found in
// its field, with the text that says what is wrong and what to write.
TEST(HeaderExplanation, EachFaultWithItsFixInEveryLayout) {
    struct Case {
        std::string what;
        HeaderFields fields;
        std::string field;    // where the fault is
        std::string problem;  // what the fault says
        std::string fix;      // what the fix says
        bool blocking;
    };
    std::vector<Case> cases;
    {
        HeaderFields f;
        f.romEnd = kSize;  // the common off-by-one: the size, not the last byte
        cases.push_back({"ROM end off by one", f, "ROMSize",
                         "the ROM end is 0x00020000; the image's last byte is at 0x1FFFF (the header declares 1 byte "
                         "more than the image holds)",
                         "write 00 01 FF FF (0x0001FFFF, the image's last byte) at ROM offset 0x1A4", true});
    }
    {
        HeaderFields f;
        f.romStart = 0x200;
        cases.push_back({"ROM start not 0", f, "ROMSize", "the ROM start is 0x00000200", "write 00 00 00 00 at ROM offset 0x1A0",
                         true});
    }
    {
        HeaderFields f;
        f.sramTag = "XY";
        cases.push_back({"SRAM without RA", f, "SRAMInfo", "the SRAM block starts with \"XY\" (58 59), not \"RA\"",
                         "write 52 41 F8 20 00 20 00 01 00 20 3F FF (\"RA\", battery-backed SRAM", false});
    }
    {
        HeaderFields f;
        f.sramTag = "RA";
        f.sramCode1 = 0xC8;
        f.sramStart = 0x200001;
        f.sramEnd = 0x203FFF;
        cases.push_back({"SRAM type", f, "SRAMInfo", "the SRAM type byte 0xC8 is none of", "write F8 at ROM offset 0x1B2",
                         false});
    }
    {
        HeaderFields f;
        f.regions = "JZ";
        cases.push_back({"unknown region", f, "Country", "a region letter is none that the list knows",
                         "J (Japan), E (Europe), U (USA)", false});
    }
    {
        HeaderFields f;
        f.productCode = "00000000-00";
        cases.push_back({"placeholder serial", f, "CartCode", "the serial \"00000000-00\" is a placeholder",
                         "write a serial of your own", false});
    }
    {
        HeaderFields f;
        f.overseasTitle = std::string("TITLE \x81", 7);  // a lead byte without its second
        cases.push_back({"not code page 932", f, "CartnameE", "byte 0x81 at ROM offset 0x156 is not code page 932 text",
                         "write ASCII or Shift-JIS text", false});
    }
    for (const Case& c : cases) {
        const Bytes rom = testing::MakeRom(kSize, c.fields, 5);
        for (int layout : {kLayoutBinNoHeader, kLayoutSmdAddedHeader, kLayoutMdNoHeader}) {
            int found = 0;
            const Explained e = Explain(testing::EncodeLayout(rom, layout), &found);
            ASSERT_EQ(found, layout) << c.what;
            const auto faults = e.explanation.Faults();
            ASSERT_EQ(faults.size(), 1u) << c.what << ", layout " << layout << ": "
                                         << ExplanationText(e.explanation);
            EXPECT_EQ(faults[0].first->name, c.field) << c.what;
            EXPECT_NE(faults[0].second->problem.English().find(c.problem), std::string::npos) << faults[0].second->problem.English();
            EXPECT_NE(faults[0].second->fix.English().find(c.fix), std::string::npos) << faults[0].second->fix.English();
            EXPECT_EQ(faults[0].second->blocking, c.blocking) << c.what;
            EXPECT_EQ(e.explanation.Blocked(), c.blocking) << c.what;
        }
    }
}

// The checksum fault names the bytes to write and where they lie in the
// file: in an SMD or MD image the pair is split, each byte at its own file
// offset, which the layout writer here puts the stored checksum at.
TEST(HeaderExplanation, TheChecksumFixNamesItsFileOffsets) {
    HeaderFields fields;
    fields.checksum = 0x1234;
    const Bytes rom = testing::MakeRom(kSize, fields, 6);
    const unsigned computed = testing::RomWordSum(rom, rom.size());
    const struct {
        int layout;
        std::string where;
    } cases[] = {
        {kLayoutBinNoHeader, "at ROM offset 0x18E (file offset 0x18E in this layout)"},
        {kLayoutBinAddedHeader, "at ROM offset 0x18E (file offset 0x38E in this layout)"},
        {kLayoutSmdAddedHeader, "at ROM offset 0x18E; this layout splits them: " + Hex4(computed).substr(0, 2) +
                                    " at file offset 0x22C7, " + Hex4(computed).substr(3) + " at file offset 0x2C7"},
        {kLayoutSmdNoHeader, "this layout splits them: " + Hex4(computed).substr(0, 2) + " at file offset 0x20C7, " +
                                 Hex4(computed).substr(3) + " at file offset 0xC7"},
        {kLayoutMdNoHeader, "this layout splits them: " + Hex4(computed).substr(0, 2) + " at file offset 0x100C7, " +
                                Hex4(computed).substr(3) + " at file offset 0xC7"},
        {kLayoutMdAddedHeader, "this layout splits them: " + Hex4(computed).substr(0, 2) + " at file offset 0x102C7, " +
                                   Hex4(computed).substr(3) + " at file offset 0x2C7"},
    };
    for (const auto& c : cases) {
        const Bytes file = testing::EncodeLayout(rom, c.layout);
        const Explained e = Explain(file);
        const HeaderField* sum = FieldNamed(e.explanation, "CheckSum");
        ASSERT_NE(sum, nullptr);
        ASSERT_EQ(sum->faults.size(), 1u) << c.layout;
        char problem[64];
        std::snprintf(problem, sizeof problem, "stored 0x1234, computed 0x%04X", computed);
        EXPECT_EQ(sum->faults[0].problem.English().rfind(problem, 0), 0u) << sum->faults[0].problem.English();
        EXPECT_EQ(sum->faults[0].fix.English().rfind("write " + Hex4(computed), 0), 0u) << sum->faults[0].fix.English();
        EXPECT_NE(sum->faults[0].fix.English().find(c.where), std::string::npos) << c.layout << ": " << sum->faults[0].fix.English();
        // The column says the same.
        char column[64];
        std::snprintf(column, sizeof column, "Bad(4660,CALC = %u(", computed);
        EXPECT_EQ(sum->column.rfind(column, 0), 0u) << sum->column;
        // Where the fix says the bytes lie, the stored bytes stand.
        EXPECT_EQ(file[FileOffsetOf(0x18E, c.layout, file.size())], 0x12) << c.layout;
        EXPECT_EQ(file[FileOffsetOf(0x18F, c.layout, file.size())], 0x34) << c.layout;
    }
}

// A header without faults has none; padding is told, not faulted.
TEST(HeaderExplanation, AGoodHeaderAndAPaddedImage) {
    Bytes rom = testing::MakeRom(kSize, {}, 7);
    const Explained good = Explain(rom);
    EXPECT_TRUE(good.explanation.Faults().empty()) << ExplanationText(good.explanation);
    EXPECT_EQ(good.explanation.padding.English(), "");
    EXPECT_NE(ExplanationText(good.explanation).find("No faults."), std::string::npos);

    HeaderFields fields;
    std::fill(rom.begin() + 0x18000, rom.end(), 0xFF);
    fields.checksum = testing::RomWordSum(rom, rom.size());
    Bytes padded = testing::MakeRom(kSize, fields, 7);
    std::fill(padded.begin() + 0x18000, padded.end(), 0xFF);
    const Explained e = Explain(testing::EncodeLayout(padded, kLayoutSmdNoHeader));
    EXPECT_EQ(e.explanation.padding.English(), "the program is followed by 32,768 bytes of 0xFF from ROM offset 0x18000 to the end");
    EXPECT_TRUE(e.explanation.Faults().empty()) << ExplanationText(e.explanation);
}

class ExplainCommand : public ::testing::Test {
protected:
    ProcessResult Report(std::vector<std::string> args) {
        args.insert(args.begin(), TAVREL_REPORT_PATH);
        return RunProcess(args);
    }
    TempDir dir;
};

// --check for a build: exit 0 for a good image, 1 with one line per fault on
// standard error, inside archives too; 2 for bad usage.
TEST_F(ExplainCommand, CheckStopsABuildOnItsFaults) {
    const std::string good = dir.Write("good.bin", testing::MakeRom(kSize, {}, 8));
    HeaderFields fields;
    fields.checksum = 0;
    fields.romEnd = kSize;
    const Bytes bad = testing::MakeRom(kSize, fields, 9);
    const std::string badPath = dir.Write("bad.bin", bad);
    const std::string zip = (dir.path() / "built.zip").string();
    ASSERT_TRUE(testing::WriteArchive(zip, "zip", {{"inside.bin", bad}}));

    const ProcessResult ok = Report({"--check", good});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out + ok.err, "");
    const ProcessResult faults = Report({"--check", good, badPath, zip});
    EXPECT_EQ(faults.exitCode, 1);
    EXPECT_EQ(faults.out, "");
    const unsigned computed = testing::RomWordSum(bad, bad.size());
    char sum[160];
    std::snprintf(sum, sizeof sum, "CheckSum: stored 0x0000, computed 0x%04X", computed);
    for (const std::string& name : {badPath, zip + "#inside.bin"}) {
        EXPECT_NE(faults.err.find(name + ": " + sum), std::string::npos) << faults.err;
        EXPECT_NE(faults.err.find(name + ": ROMSize: the ROM end is 0x00020000; the image's last byte is at 0x1FFFF (the "
                                         "header declares 1 byte more than the image holds); fix: write 00 01 FF FF"),
                  std::string::npos)
            << faults.err;
    }
    EXPECT_EQ(std::count(faults.err.begin(), faults.err.end(), '\n'), 4);
    EXPECT_EQ(Report({"--check", "--format", "csv", good}).exitCode, 2);
    EXPECT_EQ(Report({"--check", "--explain", good}).exitCode, 2);
}

// Fields that hold 0 bytes and control bytes: the page goes on past them to
// its summary, in the report tool's text and the window's alike, each such
// byte shown escaped and none written raw.
TEST_F(ExplainCommand, ThePageIsWholeWhateverTheBytes) {
    HeaderFields fields;
    fields.copyright = std::string("(C)SEGA\0\x1b[31m", 13);
    fields.domesticTitle = std::string("JAPAN\0TITLE", 11);
    fields.checksum = 0;
    const std::string path = dir.Write("zeros.bin", testing::MakeRom(kSize, fields, 11));
    const ProcessResult page = Report({"--explain", path});
    EXPECT_EQ(page.exitCode, 0) << page.err;
    EXPECT_EQ(page.out.find('\0'), std::string::npos);
    EXPECT_EQ(page.out.find('\x1b'), std::string::npos);
    EXPECT_NE(page.out.find("text     \"(C)SEGA\\x00\\x1b[31m"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("text     \"JAPAN\\x00TITLE"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("  CheckSum (ROM offset 0x18E"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("fault, 1 of them in the system name, the checksum or the ROM range"), std::string::npos)
        << page.out;
}

// --check as a build's gate: the console's own boot rule ("SEGA" at 0x100,
// or " SEGA" at 0x101) blocks, and a file given that holds no cartridge
// header fails; in a folder only images are checked.
TEST_F(ExplainCommand, CheckIsABuildsGate) {
    const auto system = [&](const std::string& name, const std::string& text, int checksum = -1) {
        HeaderFields fields;
        fields.systemType = text;
        fields.checksum = checksum;
        return dir.Write(name, testing::MakeRom(kSize, fields, 12));
    };
    const std::string text = dir.Write("notes.txt", Bytes(300, 'x'));
    const std::string zip = (dir.path() / "out.zip").string();
    ASSERT_TRUE(testing::WriteArchive(zip, "zip", {{"readme.txt", Bytes(300, 'r')}}));
    const struct {
        std::string path;
        int exit;
        std::string says;  // on standard error, "" for nothing
    } cases[] = {
        {system("good.bin", "SEGA MEGA DRIVE"), 0, ""},
        {system("space.bin", " SEGA MEGA DRIVE"), 0, ""},
        {system("shifted.bin", " SSEGA MEGA DRIV"), 1,
         "SEGA_ID: the console's boot ROM looks for \"SEGA\" at ROM offset 0x100 (or \" SEGA\" at 0x101) and finds "
         "\" SSEG\""},
        {system("mixed.bin", "Sega MEGA DRIVE"), 1, "no cartridge header"},
        {dir.Write("empty.bin", {}), 1, "no cartridge header"},
        {text, 1, "no cartridge header"},
        {zip, 1, "out.zip#readme.txt: no cartridge header"},
        // A CD's boot header: no cartridge fault, no fix over its fields.
        {system("disc.bin", "SEGADISCSYSTEM", 0), 0, ""},
    };
    for (const auto& c : cases) {
        const ProcessResult check = Report({"--check", c.path});
        EXPECT_EQ(check.exitCode, c.exit) << c.path << "\n" << check.err;
        if (c.says.empty()) {
            EXPECT_EQ(check.err, "") << c.path;
        } else {
            EXPECT_NE(check.err.find(c.says), std::string::npos) << c.path << "\n" << check.err;
        }
    }
    const ProcessResult disc = Report({"--explain", (dir.path() / "disc.bin").string()});
    EXPECT_NE(disc.out.find("a CD's boot header (\"SEGADISCSYSTEM\"), not a cartridge's"), std::string::npos) << disc.out;
    EXPECT_EQ(disc.out.find("fix "), std::string::npos) << disc.out;
    EXPECT_NE(disc.out.find("No faults."), std::string::npos) << disc.out;
    // A folder of a good image and a text file: only the image is checked.
    TempDir folder;
    folder.Write("game.bin", testing::MakeRom(kSize, {}, 13));
    folder.Write("readme.txt", Bytes(300, 'x'));
    EXPECT_EQ(Report({"--check", folder.path().string()}).exitCode, 0);
}

// A file without a cartridge header is named, whatever was asked; the page
// says what stood where each layout looks.
TEST_F(ExplainCommand, FilesWithoutAHeaderAreTold) {
    HeaderFields fields;
    fields.systemType = "sega mega drive ";
    const std::string typo = dir.Write("typo.bin", testing::MakeRom(kSize, fields, 10));
    const std::string message = "tavrel-report: " + typo +
                                ": no cartridge header: \"SEGA\" not found at 0x100 in any of the six layouts";
    const ProcessResult listed = Report({typo});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.err.find(message), std::string::npos) << listed.err;
    const ProcessResult page = Report({"--explain", typo});
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_NE(page.err.find(message), std::string::npos) << page.err;
    EXPECT_NE(page.out.find("BIN,No Header: file offset 0x100: 73 65 67 61"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("\"sega mega drive \""), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("SMD,Added Header: file offsets"), std::string::npos) << page.out;
}

// --explain --format json is one JSON document, and its checksum and size
// are the columns' own for every real image beside the project.
TEST_F(ExplainCommand, JsonAgreesWithTheColumns) {
    std::string folder = testing::RealRomFolder();
    if (folder.empty()) {
        HeaderFields fields;
        fields.checksum = 7;
        folder = dir.MakeFolder("roms");
        dir.Write("roms/made.bin", testing::MakeRom(kSize, fields, 11));
    }
    const ProcessResult json = Report({"--explain", "--format", "json", folder});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::string path = dir.Write("explained.json", Bytes(json.out.begin(), json.out.end()));
    const ProcessResult parsed = RunProcess(
        {"/usr/bin/python3", "-c",
         "import json, sys\n"
         "for page in json.load(open(sys.argv[1])):\n"
         "    columns = {f['name']: f['column'] for f in page['fields']}\n"
         "    print(page['file'].rsplit('/', 1)[-1], columns['CheckSum'], columns['ROMSize'], sep='\\t')\n",
         path});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err << json.out.substr(0, 400);
    const ProcessResult rows = Report({folder});
    std::string expected;
    std::istringstream lines(rows.out);
    std::string line;
    std::getline(lines, line);  // the titles
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
            cells.push_back(line.substr(from, tab - from));
        }
        cells.push_back(line.substr(from));
        if (cells.size() < 21 || cells[1] != "File") continue;
        expected += cells[0] + "\t" + cells[18] + "\t" + cells[11] + "\n";
    }
    // A folder lists in the order the file system gives; the pages come in
    // name order.
    const auto sorted = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string one; std::getline(in, one);) all.push_back(one);
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(sorted(parsed.out), sorted(expected));
}

}  // namespace
}  // namespace tavrel
