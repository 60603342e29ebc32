// One cartridge stored in every layout decodes to the same row.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/diagnostics.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;

// The layout comes back through the pointer. The row is zeroed and filled only when a layout was
// found, so an unrecognised file gives an all-zero row.
InfoRow Analyse(const std::string& path, int* layout) {
    RomHeader header;
    std::memset(&header, 0, sizeof header);
    *layout = LocateRomHeader(path.c_str(), &header);
    InfoRow row;
    std::memset(&row, 0, sizeof row);
    if (*layout != 0) BuildInfoRow(path.c_str(), *layout, header, &row);
    return row;
}

// Every slot but those that depend on the stored form must agree.
void ExpectSameCartridge(const InfoRow& a, const InfoRow& b, const std::string& what) {
    for (std::size_t k = 0; k < kInfoSlotCount; ++k) {
        const std::string name = kInfoSlotNames[k];
        // These slots describe the stored file (its size, layout, the size as allowed for the lead
        // block, and digests), so they may differ between layouts.
        if (name == "FileSize" || name == "Format" || name == "ROMSize" || name == "CRC16" || name == "CRC32") continue;
        EXPECT_STREQ(a.Slot(k), b.Slot(k)) << name << " " << what;
    }
}

class QuietDiagnostics : public ::testing::Test {
protected:
    // Diagnostics are silenced for each test and restored to stdout afterwards, so tests that run
    // later still print.
    void SetUp() override { SetDiagnosticStream(nullptr); }
    void TearDown() override { SetDiagnosticStream(stdout); }
};

using RoundTrip = QuietDiagnostics;

TEST_F(RoundTrip, SyntheticCartridgeInSixLayouts) {
    testing::TempDir dir;
    testing::HeaderFields fields;
    fields.copyright = "(C)T-50 1991.MAY";
    fields.ioSupport = "J6M";
    fields.regions = "JUE";
    // 0x40000 bytes, which is 262144 and a whole number of 0x4000 SMD blocks, from seed 5.
    const Bytes rom = testing::MakeRom(0x40000, fields, 5);
    int layout = 0;
    const InfoRow plain = Analyse(dir.Write("plain.bin", rom), &layout);
    ASSERT_EQ(layout, 1);
    // MakeRom stored the word sum of the data, so the row must report it as matching, e.g. "Ok(n)"
    // with n computed the same way here.
    EXPECT_STREQ(plain.CheckSum, ("Ok(" + std::to_string(testing::RomWordSum(rom, rom.size())) + ")").c_str());
    EXPECT_STREQ(plain.ROMSize, "262144");
    for (int l = 2; l <= 6; ++l) {
        // Filler 0x33 in the lead blocks; the analysis must ignore it.
        const Bytes file = testing::EncodeLayout(rom, l, 0x33);
        const InfoRow row = Analyse(dir.Write("layout" + std::to_string(l), file), &layout);
        ASSERT_EQ(layout, l);
        ExpectSameCartridge(plain, row, "layout " + std::to_string(l));
        EXPECT_STREQ(row.Format, RomLayoutText(l));
        EXPECT_STREQ(row.ROMSize, "262144") << "the added header is allowed for";
        // The stored bytes differ from the plain image, so the file digests must differ too.
        EXPECT_STRNE(row.CRC32, plain.CRC32) << "digests cover the file as stored";
    }
}

// Real homebrew images, built by their own tools, decode the same in every
// layout; the SMD layouts need whole 0x4000-byte blocks.
TEST_F(RoundTrip, RealImagesInSixLayouts) {
    const std::string folder = testing::RealRomFolder();
    // Skipped, not failed, when the images are not beside the project.
    if (folder.empty()) GTEST_SKIP() << "no real images beside the project";
    testing::TempDir dir;
    int tried = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bin") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The SMD layouts throw for a size that is not whole blocks, so such an image is skipped
        // for every layout.
        if (rom.size() % 0x4000 != 0) continue;
        int layout = 0;
        const InfoRow plain = Analyse(entry.path().string(), &layout);
        ASSERT_EQ(layout, 1) << entry.path();
        for (int l = 2; l <= 6; ++l) {
            // Each layout overwrites the same file name in the temporary folder.
            const InfoRow row = Analyse(dir.Write("image", testing::EncodeLayout(rom, l)), &layout);
            EXPECT_EQ(layout, l) << entry.path();
            ExpectSameCartridge(plain, row, entry.path().filename().string() + " layout " + std::to_string(l));
        }
        ++tried;
    }
    // At least one image must fit, so a folder without a usable .bin still fails the test.
    EXPECT_GT(tried, 0);
}

// What real tools wrote: a stored checksum that matches, a ROM-end field that
// matches the file, a CD boot header at 0x100, and an image shorter than it
// claims.
TEST_F(RoundTrip, RealImagesShowWhatTheirHeadersSay) {
    const std::string folder = testing::RealRomFolder();
    if (folder.empty()) GTEST_SKIP() << "no real images beside the project";
    struct Case {
        const char* file;
        const char* slot;
        const char* text;
    } cases[] = {
        {"scorpion-illuminati.bin", "CheckSum", "Ok(20907)"},
        {"scorpion-illuminati.bin", "SEGA_ID", "SEGADISCSYSTEM"},
        {"scorpion-illuminati.bin", "ROMSize", "28120"},
        {"mdtracker-blastem.bin", "ROMSize", "3670016"},
        {"megalink-os.bin", "ROMSize", "4194304(Size Mismatch)"},
        {"megalink-os.bin", "FileSize", "15604"},
        {"sega2048.bin", "Format", "BIN,No Header"},
    };
    for (const Case& c : cases) {
        int layout = 0;
        // Each image is read in its plain form; the slot is then found by name among
        // kInfoSlotNames.
        const InfoRow row = Analyse(folder + "/" + c.file, &layout);
        ASSERT_EQ(layout, 1) << c.file;
        for (std::size_t k = 0; k < kInfoSlotCount; ++k) {
            if (std::string(kInfoSlotNames[k]) == c.slot) {
                EXPECT_STREQ(row.Slot(k), c.text) << c.file;
            }
        }
    }
}

}  // namespace
}  // namespace tavrel
