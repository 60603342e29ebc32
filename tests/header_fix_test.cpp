// Fixes that hold for the image as it runs: in every layout and at odd
// sizes, the page's fixes (as --fix-to writes them, and as the JSON's
// "writes" give them) make a copy that passes --check as it is and once
// converted to a plain image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/rom_layout.h"
#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::HeaderFields;
using testing::ProcessResult;
using testing::TempDir;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A 32X image of `size` bytes whose SH-2 program of `length` bytes lies at
// ROM offset `source` and is copied to SDRAM offset `destination`.
Bytes MarsImage(std::size_t size, std::uint32_t source, std::uint32_t destination, std::uint32_t length,
                HeaderFields fields = {}) {
    fields.systemType = "SEGA 32X";
    Bytes rom = testing::MakeRom(size, fields, 12);
    std::memcpy(rom.data() + 0x3C0, "MARS CHECK MODE ", 16);
    Put32(rom, 0x3D0, 0);
    Put32(rom, 0x3D4, source);
    Put32(rom, 0x3D8, destination);
    Put32(rom, 0x3DC, length);
    Put32(rom, 0x3E0, 0x06000240);
    Put32(rom, 0x3E4, 0x06000244);
    Put32(rom, 0x3E8, 0x06000000);
    Put32(rom, 0x3EC, 0x06000120);
    return rom;
}

class HeaderFix : public ::testing::Test {
protected:
    ProcessResult Report(std::vector<std::string> args) {
        args.insert(args.begin(), TAVREL_REPORT_PATH);
        return testing::RunProcess(args);
    }
    // The JSON page's writes applied to `bytes`, by hand.
    static Bytes ApplyJsonWrites(Bytes bytes, const std::string& json) {
        const std::string offsetKey = "{\"fileOffset\":";
        const std::string bytesKey = ",\"bytes\":\"";
        for (std::size_t at = json.find(offsetKey); at != std::string::npos; at = json.find(offsetKey, at + 1)) {
            std::size_t used = 0;
            std::size_t offset = std::stoull(json.substr(at + offsetKey.size()), &used);
            const std::size_t hexStart = at + offsetKey.size() + used + bytesKey.size();
            EXPECT_EQ(json.compare(at + offsetKey.size() + used, bytesKey.size(), bytesKey), 0) << json.substr(at, 60);
            const std::string hex = json.substr(hexStart, json.find('"', hexStart) - hexStart);
            for (std::size_t i = 0; i < hex.size(); i += 3, ++offset) {
                if (offset >= bytes.size()) bytes.resize(offset + 1, 0);
                bytes[offset] = static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
            }
        }
        return bytes;
    }
    TempDir dir;
};

// Every layout, sizes that are whole 16 KiB stretches and sizes that are
// not (the column's sum leaves such a tail out in the MD layouts), and an
// odd-sized plain image: one round of fixes makes a build --check passes.
TEST_F(HeaderFix, OneRoundOfFixesPassesInEveryLayoutAndSize) {
    const struct {
        int layout;
        std::size_t size;
    } cases[] = {
        {kLayoutBinNoHeader, 0x20000},    {kLayoutBinNoHeader, 0x20001},    {kLayoutBinNoHeader, 0x24A02},
        {kLayoutBinAddedHeader, 0x20000}, {kLayoutBinAddedHeader, 0x24A03}, {kLayoutSmdNoHeader, 0x20000},
        {kLayoutSmdNoHeader, 0x24000},    {kLayoutSmdAddedHeader, 0x28000}, {kLayoutMdNoHeader, 0x20000},
        {kLayoutMdNoHeader, 0x26000},     {kLayoutMdNoHeader, 0x24A02},     {kLayoutMdAddedHeader, 0x26000},
        {kLayoutMdAddedHeader, 0x20A00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", size " + std::to_string(c.size));
        HeaderFields fields;
        fields.systemType = "_SEGA MEGA DRIVE";  // found, but fails the console's boot check
        fields.checksum = 0;
        fields.romStart = 0x200;                              // both bounds wrong, though
        fields.romEnd = static_cast<std::uint32_t>(c.size + 0x1FF);  // end - start + 1 is the size
        fields.ramStart = 0x00FE0000;
        fields.modemInfo = "junk";
        fields.productCode = "00000000-00";  // a placeholder: the developer's choice
        const Bytes rom = testing::MakeRom(c.size, fields, static_cast<std::uint32_t>(c.size));
        const Bytes file = testing::EncodeLayout(rom, c.layout);
        const std::string image = dir.Write("image-" + std::to_string(c.layout) + "-" + std::to_string(c.size), file);
        const std::string fixed = image + ".fixed";

        const ProcessResult before = Report({"--check", image});
        EXPECT_EQ(before.exitCode, 1);
        for (const char* fault : {"SEGA_ID:", "CheckSum:", "ROMSize: the ROM start", "ROMSize: the ROM end"}) {
            EXPECT_NE(before.err.find(fault), std::string::npos) << fault << "\n" << before.err;
        }
        const ProcessResult fix = Report({"--fix-to", fixed, image});
        ASSERT_EQ(fix.exitCode, 0) << fix.err;
        EXPECT_NE(fix.out.find("left  CartCode: the serial \"00000000-00\" is a placeholder"), std::string::npos)
            << fix.out;
        EXPECT_NE(fix.out.find("wrote " + fixed), std::string::npos) << fix.out;
        EXPECT_EQ(ReadAll(image), file) << "the input is never changed";
        const Bytes corrected = ReadAll(fixed);
        EXPECT_EQ(corrected.size(), file.size() + c.size % 2);

        const ProcessResult after = Report({"--check", fixed});
        EXPECT_EQ(after.exitCode, 0) << after.err;
        const std::string plain = dir.Write("plain-" + std::to_string(c.layout) + "-" + std::to_string(c.size),
                                            testing::DecodeLayout(corrected, c.layout));
        const ProcessResult asPlain = Report({"--check", plain});
        EXPECT_EQ(asPlain.exitCode, 0) << asPlain.err;

        // The JSON's writes, applied by a script, make the same copy.
        const ProcessResult json = Report({"--explain", "--format", "json", image});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_EQ(ApplyJsonWrites(file, json.out), corrected);

        // Once mended, only the developer's choice is left: the copy is
        // written all the same, as asked, and passes.
        const ProcessResult again = Report({"--fix-to", fixed + ".again", fixed});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("nothing to fix that Tavrel can write, copied\n"), std::string::npos) << again.out;
        EXPECT_EQ(ReadAll(fixed + ".again"), corrected);
    }
}

// The page judges by the image as it runs and says where the CheckSum
// column's rule differs; an odd size is told how its last byte counts.
TEST_F(HeaderFix, ThePageSaysWhichSumTheFixFollows) {
    HeaderFields fields;
    fields.checksum = 0;
    const Bytes rom = testing::MakeRom(0x26000, fields, 3);
    const std::string md = dir.Write("md.bin", testing::EncodeLayout(rom, kLayoutMdNoHeader));
    const ProcessResult page = Report({"--explain", md});
    EXPECT_NE(page.out.find("the CheckSum column, which in this layout sums only whole 16 KiB stretches, computes"),
              std::string::npos)
        << page.out;
    char stored[64];
    std::snprintf(stored, sizeof stored, "computed 0x%04X", testing::RomWordSum(rom, rom.size()));
    EXPECT_NE(page.out.find(stored), std::string::npos) << page.out;
    ASSERT_EQ(Report({"--fix-to", md + ".fixed", md}).exitCode, 0);
    const ProcessResult mended = Report({"--explain", md + ".fixed"});
    EXPECT_NE(mended.out.find("note     the stored checksum is the console's"), std::string::npos) << mended.out;
    EXPECT_NE(mended.out.find("No faults."), std::string::npos) << mended.out;

    // 513 bytes: one byte past the header area, summed as a word's high byte.
    HeaderFields odd;
    odd.romEnd = 0x201;  // as once padded
    Bytes small = testing::MakeRom(0x202, odd, 4);
    small.pop_back();
    small[0x18E] = small[0x200];  // the lone byte as the high byte, the low byte 0
    small[0x18F] = 0;
    const std::string lone = dir.Write("lone.bin", small);
    const ProcessResult oddPage = Report({"--explain", lone});
    EXPECT_NE(oddPage.out.find("its last byte, at ROM offset 0x200, is summed as the high byte of a word whose low "
                               "byte is 0x00"),
              std::string::npos)
        << oddPage.out;
    EXPECT_NE(oddPage.out.find("the image is 513 bytes, an odd size"), std::string::npos) << oddPage.out;
    EXPECT_NE(oddPage.out.find("append one byte 00 at file offset 0x201, which makes the image 514 bytes"),
              std::string::npos)
        << oddPage.out;
    EXPECT_EQ(oddPage.out.find("ROM end"), std::string::npos) << "0x201 is the padded image's last byte";
    // The sum holds only once a flasher pads with 00: --check stops at an
    // odd size, and --fix-to appends the byte.
    const ProcessResult oddCheck = Report({"--check", lone});
    EXPECT_EQ(oddCheck.exitCode, 1);
    EXPECT_NE(oddCheck.err.find(lone + ": ROMSize: the image is 513 bytes, an odd size"), std::string::npos) << oddCheck.err;
    const ProcessResult padded = Report({"--fix-to", lone + ".fixed", lone});
    EXPECT_EQ(padded.exitCode, 0) << padded.err;
    EXPECT_EQ(ReadAll(lone + ".fixed").size(), 514u);
    EXPECT_EQ(Report({"--check", lone + ".fixed"}).exitCode, 0);

    // Wording: an end past 4 GiB's reach, one byte short.
    HeaderFields wrap;
    wrap.romEnd = 0xFFFFFFFF;
    const ProcessResult wrapped = Report({"--check", dir.Write("wrap.bin", testing::MakeRom(0x20000, wrap, 5))});
    EXPECT_NE(wrapped.err.find("the ROM end is 0xFFFFFFFF; the image's last byte is at 0x1FFFF"), std::string::npos)
        << wrapped.err;
    EXPECT_EQ(wrapped.err.find("0 bytes"), std::string::npos) << wrapped.err;
    HeaderFields shortEnd;
    shortEnd.romEnd = 0x1FFFE;
    const ProcessResult one = Report({"--check", dir.Write("short.bin", testing::MakeRom(0x20000, shortEnd, 5))});
    EXPECT_NE(one.err.find("(the header leaves the last 1 byte out)"), std::string::npos) << one.err;
}

// A good image of a size that is not whole 16 KiB blocks, converted to the
// SMD layout: the zeros that fill its last block are the layout's, and it
// passes --check in every layout. A copy that still fails --check for a
// fault that is the developer's to mend is written, and the exit status
// says it fails.
TEST_F(HeaderFix, LayoutPaddingAndCopiesThatStillFail) {
    const Bytes rom = testing::MakeRom(0x24A02, {}, 8);
    // The SMD layout is whole blocks: the image filled with zeros to 0x28000.
    Bytes filled = rom;
    filled.resize(0x28000, 0);
    for (int layout : {kLayoutBinNoHeader, kLayoutSmdNoHeader, kLayoutSmdAddedHeader, kLayoutMdNoHeader}) {
        const bool smd = layout == kLayoutSmdNoHeader || layout == kLayoutSmdAddedHeader;
        const std::string path = dir.Write("good-" + std::to_string(layout), testing::EncodeLayout(smd ? filled : rom, layout));
        const ProcessResult check = Report({"--check", path});
        EXPECT_EQ(check.exitCode, 0) << layout << "\n" << check.err;
    }
    const ProcessResult page = Report({"--explain", dir.path().string() + "/good-" + std::to_string(kLayoutSmdNoHeader)});
    EXPECT_NE(page.out.find("the last 13,822 bytes, past the ROM end, are zeros that fill the SMD layout's last 16 KiB "
                            "block"),
              std::string::npos)
        << page.out;
    // Bytes past the ROM end that are not zeros are the image's.
    Bytes plain = filled;
    plain.back() = 0x55;
    const std::string tail = dir.Write("tail.smd", testing::EncodeLayout(plain, kLayoutSmdNoHeader));
    EXPECT_EQ(Report({"--check", tail}).exitCode, 1);

    // A blocking fault no fix writes (a 32X program too large for the
    // SDRAM, the linker's to place) beside one that a fix writes (the
    // checksum): the fix is written, the copy handed out, the exit status 1.
    // 128 KiB copied to SDRAM offset 0x30000 does not fit the 256 KiB SDRAM.
    Bytes m = MarsImage(0x80000, 0x800, 0x30000, 0x20000);
    m[0x18E] = m[0x18F] = 0;
    const std::string image = dir.Write("mars.32x", m);
    const ProcessResult fix = Report({"--fix-to", image + ".fixed", image});
    EXPECT_EQ(fix.exitCode, 1) << fix.out << fix.err;
    EXPECT_NE(fix.out.find("fixed CheckSum: stored 0x0000"), std::string::npos) << fix.out;
    EXPECT_NE(fix.out.find("left  32X program: the SH-2 program, 131,072 bytes copied to SDRAM offset 0x30000"),
              std::string::npos)
        << fix.out;
    EXPECT_EQ(fix.err, "tavrel-report: " + image + ".fixed: still fails --check (32X program): the faults left above "
                       "are yours to mend\n");
    const ProcessResult check = Report({"--check", image + ".fixed"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err.find("CheckSum"), std::string::npos) << check.err;
}

// A 32X image cut a few bytes short of its SH-2 program is padded to the
// program's end, the ROM end judged against that: the copy passes --check,
// with and without a copier header. One whose program's size says far
// more is left to the developer.
TEST_F(HeaderFix, A32XImageCutShortIsPaddedToItsProgram) {
    HeaderFields end;
    end.romEnd = 0xBE7F;  // the program's last byte, as the linker wrote it
    Bytes m = MarsImage(0xBE80, 0x8000, 0, 16000, end);  // 16,000 bytes from 0x8000: to 0xBE80
    Bytes cut(m.begin(), m.end() - 12);  // the last 12 bytes lost
    for (int layout : {kLayoutBinNoHeader, kLayoutBinAddedHeader}) {
        SCOPED_TRACE(layout);
        const Bytes file = testing::EncodeLayout(cut, layout);
        const std::string image = dir.Write("cut-" + std::to_string(layout) + ".32x", file);
        const ProcessResult check = Report({"--check", image});
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_NE(check.err.find("32X program: the SH-2 program, 16,000 bytes from ROM offset 0x8000, runs past the image's "
                                 "end (its last byte is at 0xBE73); fix: append 12 bytes of 00 at file offset " +
                                 std::string(layout == kLayoutBinNoHeader ? "0xBE74" : "0xC074")),
                  std::string::npos)
            << check.err;
        EXPECT_EQ(check.err.find("ROMSize"), std::string::npos) << "the ROM end is the program's: " << check.err;
        const ProcessResult fix = Report({"--fix-to", image + ".fixed", image});
        EXPECT_EQ(fix.exitCode, 0) << fix.out << fix.err;
        const Bytes fixed = ReadAll(image + ".fixed");
        ASSERT_EQ(fixed.size(), file.size() + 12);
        EXPECT_EQ(Report({"--check", image + ".fixed"}).exitCode, 0);
    }
    // A size far past the image: the header's to mend, not the image's.
    Put32(m, 0x3DC, 0x100000);
    const std::string far = dir.Write("far.32x", m);
    const ProcessResult check = Report({"--check", far});
    EXPECT_NE(check.err.find("fix: write the program's ROM offset, SDRAM offset and size at ROM offset 0x3D4"),
              std::string::npos)
        << check.err;
}

// The real images beside the project, in all six layouts (the SMD ones
// filled with zeros to whole blocks, as a converter writes them): every
// corrected copy passes --check as it is and converted back to plain.
TEST_F(HeaderFix, RealImagesInEveryLayout) {
    const std::string folder = testing::RealRomFolder();
    if (folder.empty()) GTEST_SKIP() << "no real images beside the project (../shared/roms)";
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bin") continue;
        const Bytes rom = ReadAll(entry.path().string());
        for (int layout = 1; layout <= 6; ++layout) {
            const std::string name = entry.path().stem().string() + "-" + std::to_string(layout);
            SCOPED_TRACE(name);
            const bool smd = layout == kLayoutSmdNoHeader || layout == kLayoutSmdAddedHeader;
            const bool md = layout == kLayoutMdNoHeader || layout == kLayoutMdAddedHeader;
            // Interleaved files are read from one whole 16 KiB stretch up
            // (with room for a copier header): a smaller image is plain only.
            if ((smd || md) && rom.size() < kSmdBlockSize + 0x200) continue;
            Bytes image = rom;
            if (smd) image.resize((image.size() + 0x3FFF) / 0x4000 * 0x4000, 0);
            if (md && image.size() % 2 != 0) image.push_back(0);
            const std::string path = dir.Write(name, testing::EncodeLayout(image, layout));
            const ProcessResult fix = Report({"--fix-to", path + ".fixed", path});
            EXPECT_EQ(fix.exitCode, 0) << fix.out << fix.err;
            const Bytes fixed = ReadAll(path + ".fixed");
            if (fixed.empty()) continue;  // said above
            const ProcessResult check = Report({"--check", path + ".fixed"});
            EXPECT_EQ(check.exitCode, 0) << check.err;
            const std::string plain = dir.Write(name + ".plain", testing::DecodeLayout(fixed, layout));
            const ProcessResult plainCheck = Report({"--check", plain});
            EXPECT_EQ(plainCheck.exitCode, 0) << plainCheck.err;
            ++copies;
        }
    }
    EXPECT_GT(copies, 0);
}

// --fix-to writes a new file or nothing: never over a file, never the
// input, and not from a file that holds no header.
TEST_F(HeaderFix, NeverOverAFile) {
    HeaderFields fields;
    fields.checksum = 0;
    const Bytes rom = testing::MakeRom(0x20000, fields, 6);
    const std::string image = dir.Write("game.bin", rom);
    const std::string taken = dir.Write("taken.bin", Bytes(10, 'x'));
    const std::string zip = (dir.path() / "game.zip").string();
    ASSERT_TRUE(testing::WriteArchive(zip, "zip", {{"game.bin", rom}}));
    const struct {
        std::vector<std::string> args;
        int exit;
        std::string err;
    } cases[] = {
        {{"--fix-to", taken, image}, 1, "a file of that name is there already"},
        {{"--fix-to", image, image}, 1, "a file of that name is there already"},
        {{"--fix-to", dir.path().string() + "/out.bin", taken}, 1, "no cartridge header"},
        {{"--fix-to", dir.path().string() + "/out.bin", image, image}, 2, "--fix-to corrects one image"},
        {{"--fix-to", dir.path().string() + "/out.bin", "--format", "json", image}, 2, "prints no report"},
        {{"--fix-to", dir.path().string() + "/out.bin", "--explain", image}, 2, "--fix-to and --explain exclude each other"},
        {{"--fix-to", dir.path().string() + "/none/out.bin", image}, 1, "No such file or directory"},
        {{"--fix-to", dir.path().string() + "/out.bin", zip}, 1, "an archive: give the image in it as ARCHIVE#MEMBER"},
        {{"--fix-to", dir.path().string() + "/out.bin", zip + "#other.bin"}, 1, "No such file or directory"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Report(c.args);
        EXPECT_EQ(result.exitCode, c.exit) << c.err << "\n" << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Nothing written, nothing said to be fixed.
        EXPECT_EQ(result.out, "") << c.err;
    }
    EXPECT_EQ(ReadAll(image), rom);
    EXPECT_EQ(ReadAll(taken), Bytes(10, 'x'));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.bin"));
    // An archive's member is corrected as the list names it.
    const testing::ProcessResult member = Report({"--fix-to", dir.path().string() + "/member.bin", zip + "#game.bin"});
    EXPECT_EQ(member.exitCode, 0) << member.err;
    EXPECT_EQ(Report({"--check", dir.path().string() + "/member.bin"}).exitCode, 0);
}

}  // namespace
}  // namespace tavrel
