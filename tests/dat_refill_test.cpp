// The DAT column of rows listed before their DATs: told from what each row
// kept of its image exactly as reading the image tells it, or left to a
// reading where the digests cannot tell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <openssl/sha.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/dat_index.h"
#include "collections/dat_verdict.h"
#include "collections/image_digests.h"
#include "listing/dat_refill.h"
#include "listing/directory_enumeration.h"
#include "listing/scan_worker.h"
#include "listing/tree_walk.h"
#include "tests/archive_fixture.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::TempDir;
using Names = std::vector<std::string>;

// A rom line of a clrmamepro DAT, with its SHA-1 or without.
std::string RomLine(const std::string& name, const Bytes& rom, bool sha1) {
    // Eight hex digits plus the terminating NUL; "%08X" pads with zeros, so a CRC of 0x1A2B is
    // written as 00001A2B, the form the DAT's crc field takes.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", testing::Crc32Of(rom));
    std::string line = "rom ( name \"" + name + "\" size " + std::to_string(rom.size()) + " crc " + crc;
    if (sha1) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        // The SHA-1 covers the whole rom and is written out as hex, so a DAT built with it can
        // confirm a match by SHA-1 as well as by CRC.
        SHA1(rom.data(), rom.size(), digest);
        line += " sha1 " + Hex(digest, sizeof digest);
    }
    // The trailing " ) " closes only the rom; callers place the line inside "game ( name ... " and
    // close the game with their own ")".
    return line + " ) ";
}

Bytes Image(std::uint32_t seed, std::size_t size, const std::string& code = "T-12345-00") {
    // The title carries the seed, so images of different seeds differ in their bytes and CRCs.
    testing::HeaderFields fields;
    fields.overseasTitle = "REFILL " + std::to_string(seed);
    // The default code equals the serial that the test DATs give "Good (USA)", so an image made
    // without a code shares that serial; unknown passes T-99999-00 to stay out of every DAT.
    fields.productCode = code;
    return testing::MakeRom(size, fields, seed);
}

ReadOnlyFile InMemory(const Bytes& bytes) {
    // ReadOnlyFile takes ownership of an array, so the caller's bytes are copied into one rather
    // than borrowed.
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return ReadOnlyFile(std::move(copy), bytes.size());
}

// What a listing without DATs keeps of the image.
std::shared_ptr<ImageDigests> Listed(const ReadOnlyFile& file, DigestKeeping keep, InfoRow* row) {
    RomHeader header{};
    // The header must be found; without a layout, ReadImage would have nothing to read the image
    // by.
    const int layout = LocateRomHeader(file, &header);
    EXPECT_NE(layout, kLayoutNone);
    DatVerdict dat;
    // No DAT index is involved here, so the verdict's text stays empty; with keep set, only the
    // digests are filled in.
    ReadImage(file, "image", layout, header, row, nullptr, &dat, keep);
    EXPECT_TRUE(dat.text.empty()) << "no DAT, no verdict";
    // The result may be null; each caller checks it before use.
    return dat.digests;
}

// Every case told from the digests is told as reading the image tells it;
// the cases that only the bytes can tell are left to a reading.
TEST(DatRefill, DigestsTellWhatReadingTells) {
    // Silences the diagnostics that reading these images would otherwise print.
    SetDiagnosticStream(nullptr);
    // good and other are both 128 KiB with different seeds; random is 64 KiB and is used only as a
    // source of junk bytes.
    const Bytes good = Image(61, 0x20000);
    const Bytes other = Image(62, 0x20000);
    const Bytes random = Image(63, 0x10000);
    // Builds good followed by a tail; the padded, mirrored and junk cases are built from it.
    const auto followed = [&](const Bytes& tail) {
        Bytes bytes = good;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // Builds a DAT holding one game, "Good (USA)", with the image's serial and rom g.md, with or
    // without its SHA-1; extra games can be appended through more.
    const auto dat = [&](bool sha1, const std::string& more = "") {
        auto index = std::make_unique<DatIndex>();
        std::string error;
        EXPECT_TRUE(ParseDat("clrmamepro ( name \"R\" )\ngame ( name \"Good (USA)\" serial \"T-12345-00\" " +
                                 RomLine("g.md", good, sha1) + ")\n" + more,
                             "r.dat", *index, &error))
            << error;
        return index;
    };
    const auto withSha1 = dat(true);
    const auto crcOnly = dat(false);
    // A DAT rom whose size is off the 8 KiB steps and past the first 8 KiB:
    // a larger image's prefix at that size was not kept.
    const Bytes odd = Image(64, 0x8200);
    const auto offStep = dat(false, "game ( name \"Odd\" " + RomLine("o.md", odd, false) + ")\n");
    // Roms of the sizes real DATs list: a multiple of 8 KiB (not of 64 KiB),
    // and a small one of any size; images that start with them, padded.
    const Bytes eighth = Image(66, 0x12000);
    Bytes small = Image(67, 0x400);
    small.resize(0x1234, 0x5A);
    const auto realSizes = dat(false, "game ( name \"Eighth\" " + RomLine("e.md", eighth, false) + ")\n" +
                                          "game ( name \"Small\" " + RomLine("s.md", small, false) + ")\n");
    // Pads with 0xFF up to the given size, so an image starts with the DAT's rom and ends in a run
    // of padding.
    const auto padded = [](Bytes bytes, std::size_t to) {
        bytes.resize(to, 0xFF);
        return bytes;
    };

    // good is encoded in layout 2; smdPartial then adds 100 zero bytes, smdJunk adds 0x64 = 100
    // bytes taken from random at offset 0x1000.
    const Bytes smdGood = testing::EncodeLayout(good, 2);
    Bytes smdPartial = smdGood;
    smdPartial.insert(smdPartial.end(), 100, 0x00);
    Bytes smdJunk = smdGood;
    smdJunk.insert(smdJunk.end(), random.begin() + 0x1000, random.begin() + 0x1064);
    // Flipping one byte changes the CRC but keeps the header's product code, so only the serial
    // can tie this image to "Good (USA)"; row.CartCode passes that serial in.
    Bytes hack = good;
    hack[0x3000] ^= 0x5A;

    // kTold means VerdictFromDigests must answer, and give exactly what reading gives; kRead means
    // it must return nothing, leaving the case to a reading.
    enum Told { kTold, kRead };
    const struct {
        const char* what;
        Bytes file;
        const DatIndex* dats;
        DigestKeeping keep;
        Told told;
    } cases[] = {
        {"good, SHA-1 kept", good, withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"good, SHA-1 not kept", good, withSha1.get(), DigestKeeping::kWithoutSha1, kRead},
        {"good, DAT without SHA-1", good, crcOnly.get(), DigestKeeping::kWithoutSha1, kTold},
        {"good in SMD blocks", smdGood, withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"good in SMD blocks with a padded partial block", smdPartial, withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"good in SMD blocks with junk after", smdJunk, withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"good with a 512-byte header", testing::EncodeLayout(good, kLayoutBinAddedHeader), withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"good in MD halves", testing::EncodeLayout(good, 3), withSha1.get(), DigestKeeping::kWithSha1, kRead},
        {"padded", followed(Bytes(0x20000, 0xFF)), crcOnly.get(), DigestKeeping::kWithSha1, kTold},
        {"padded, the DAT's SHA-1 of the prefix not kept", followed(Bytes(0x20000, 0xFF)), withSha1.get(),
         DigestKeeping::kWithSha1, kRead},
        {"mirrored", followed(good), crcOnly.get(), DigestKeeping::kWithSha1, kRead},
        {"junk after", followed(random), crcOnly.get(), DigestKeeping::kWithSha1, kRead},
        {"padding that starts inside the rom's last bytes", followed(Bytes(0x10000, good.back())), crcOnly.get(),
         DigestKeeping::kWithSha1, kTold},
        {"another game", other, withSha1.get(), DigestKeeping::kWithSha1, kTold},
        {"a hack of the game (serial)", hack, withSha1.get(), DigestKeeping::kWithoutSha1, kTold},
        {"a larger image beside an odd-sized rom", followed(random), offStep.get(), DigestKeeping::kWithSha1, kRead},
        {"a smaller image beside an odd-sized rom", Image(65, 0x8000), offStep.get(), DigestKeeping::kWithSha1, kTold},
        {"a rom of 72 KiB, padded to 128 KiB", padded(eighth, 0x20000), realSizes.get(), DigestKeeping::kWithSha1, kTold},
        {"a small rom of 4,660 bytes, padded to 64 KiB", padded(small, 0x10000), realSizes.get(), DigestKeeping::kWithSha1,
         kTold},
        {"another image beside those roms", Image(68, 0x20000), realSizes.get(), DigestKeeping::kWithSha1, kTold},
    };
    // Each case is listed without DATs, keeping its digests; it is then read against its DAT, and
    // the two verdicts are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadOnlyFile file = InMemory(c.file);
        InfoRow row{};
        const std::shared_ptr<ImageDigests> digests = Listed(file, c.keep, &row);
        ASSERT_NE(digests, nullptr);
        RomHeader header{};
        const int layout = LocateRomHeader(file, &header);
        // This reference verdict comes from the image's bytes.
        const DatVerdict read = VerifyAgainstDats(file, layout, *c.dats, nullptr, row.CartCode);
        const std::optional<DatVerdict> told = VerdictFromDigests(*digests, *c.dats, row.CartCode);
        // Whether the digests answered must match the case's expectation; on a mismatch, the text
        // from reading is shown.
        ASSERT_EQ(told.has_value(), c.told == kTold) << "read: " << read.text;
        // kRead cases only check that the digests declined to answer.
        if (!told) continue;
        EXPECT_EQ(told->text, read.text);
        EXPECT_EQ(told->roms, read.roms);
    }
}

// The run of padding that ends an image is found wherever the pieces of
// the pass cut it.
TEST(DatRefill, PaddingIsFoundAcrossPieces) {
    // The rom is 256 KiB, and the runs of padding below are cut into it.
    const Bytes rom = Image(66, 0x40000);
    // Padding starts at the last byte, on a 64 KiB boundary, one byte past 128 KiB, and inside the
    // first 8 KiB, so the run begins at different places within the pieces of each layout.
    for (const std::size_t paddingFrom : {std::size_t{0x3FFFF}, std::size_t{0x30000}, std::size_t{0x20001}, std::size_t{0x400}}) {
        Bytes image = rom;
        std::fill(image.begin() + static_cast<std::ptrdiff_t>(paddingFrom), image.end(), 0x00);
        // A nonzero byte just before the run makes the padding begin exactly at paddingFrom, even
        // where the rom's own byte there was already zero.
        image[paddingFrom - 1] = 0x01;
        for (int layout : {kLayoutBinNoHeader, kLayoutBinAddedHeader, kLayoutSmdNoHeader}) {  // chunks; 16 KiB blocks
            const ReadOnlyFile file = InMemory(testing::EncodeLayout(image, layout));
            InfoRow row{};
            const auto digests = Listed(file, DigestKeeping::kWithoutSha1, &row);
            ASSERT_TRUE(digests && digests->known);
            EXPECT_EQ(digests->paddingFrom, paddingFrom) << "layout " << layout;
            // 0x40000 / 0x2000 − 1 = 31 CRCs, one per prefix of 8 KiB, 16 KiB, up to 248 KiB;
            // entry 7 is the prefix of (7+1) × 8 KiB = 0x10000.
            ASSERT_EQ(digests->stepCrc32s.size(), 31u) << "every 8 KiB below 256 KiB";
            EXPECT_EQ(digests->stepCrc32s[7], testing::Crc32Of(Bytes(image.begin(), image.begin() + 0x10000)));
            // head holds the decoded image's first 8 KiB, not the file's, so it matches whether
            // the file has an added header or SMD blocks.
            EXPECT_EQ(digests->head, Bytes(image.begin(), image.begin() + 0x2000)) << "the first 8 KiB";
        }
    }
}

// A listing made before the DATs: its rows get their DAT column from what
// they kept, with the files gone meanwhile; only what the digests cannot
// tell is read again, archive members by their archive, and then every row
// says what a listing with the DATs says.
TEST(DatRefill, RowsListedBeforeTheirDats) {
    SetDiagnosticStream(nullptr);
    const TempDir dir;
    // There are six images; unknown carries another code and no DAT game, so it stays unmatched.
    const Bytes loose = Image(71, 0x20000);
    const Bytes smd = Image(72, 0x20000);
    const Bytes halves = Image(73, 0x20000);
    const Bytes member = Image(74, 0x10000);
    const Bytes unknown = Image(75, 0x10000, "T-99999-00");
    const Bytes deep = Image(76, 0x20000);
    // Rebuilds the folder's contents; it is called again after the folder has been emptied, so
    // that a second reading finds the files.
    const auto write = [&] {
        dir.Write("loose.bin", loose);
        dir.Write("smd.smd", testing::EncodeLayout(smd, 2));
        dir.Write("halves.md", testing::EncodeLayout(halves, 3));
        dir.Write("unknown.bin", unknown);
        // The member name a#1.md itself contains '#', so its row name set.zip#a#1.md joins the
        // archive and member with another '#'.
        ASSERT_TRUE(testing::WriteArchive((dir.path() / "set.zip").string(), "zip",
                                          {{"a#1.md", member}, {"b.md", unknown}}));
        // Below, only a tree's listing finds these: MD halves in a zip and
        // in a gzip stream, read again by their archive's path.
        dir.MakeFolder("sub");
        ASSERT_TRUE(testing::WriteArchive((dir.path() / "sub/deep.zip").string(), "zip",
                                          {{"deep.md", testing::EncodeLayout(deep, 3)}}));
        ASSERT_TRUE(testing::WriteArchive((dir.path() / "sub/one.md.gz").string(), "gz",
                                          {{"", testing::EncodeLayout(deep, 3)}}));
    };
    write();
    DatIndex dats;
    std::string error;
    // Five games with SHA-1s, one per image except unknown.
    ASSERT_TRUE(ParseDat("clrmamepro ( name \"R\" )\n"
                         "game ( name \"Loose\" " + RomLine("l.md", loose, true) + ")\n"
                         "game ( name \"Smd\" " + RomLine("s.md", smd, true) + ")\n"
                         "game ( name \"Halves\" " + RomLine("h.md", halves, true) + ")\n"
                         "game ( name \"Member\" " + RomLine("m.md", member, true) + ")\n"
                         "game ( name \"Deep\" " + RomLine("d.md", deep, true) + ")\n",
                         "r.dat", dats, &error))
        << error;

    // The rows as a listing gives them, with DATs or without.
    class Rows : public RowSink {
    public:
        // Collects only the rows whose second cell is "File"; a row's position here is its number,
        // the one a JudgedRow refers back to.
        void DeleteAllRows() override { rows.clear(); }
        void AppendRow(const RowView& row) override {
            if (row.cells[1] != "File") return;
            // The ListedImage is numbered by rows.size() before the push, so entry k of rows,
            // texts and roms all describe the same row.
            rows.push_back({static_cast<int>(rows.size()), std::string(row.cells[0]),
                            std::string(row.cells[kCartCodeColumn]), row.digests});
            texts.emplace_back(row.cells[kDatColumn]);
            roms.emplace_back(row.datRoms.begin(), row.datRoms.end());
        }
        // The listing only writes to this sink, so reading cells and selection answer nothing.
        std::string CellText(int, int) const override { return {}; }
        int FirstSelectedRow() const override { return -1; }
        std::vector<ListedImage> rows;
        std::vector<std::string> texts;
        std::vector<std::vector<std::uint32_t>> roms;
    };
    // The tree form walks subfolders with WalkTree; the folder form runs ScanWorker on the top
    // folder only; both use two jobs, with a cancel flag that is never set.
    const auto list = [&](const DatIndex* with, DigestKeeping keep, bool tree) {
        const CancelFlag go{0};
        Rows rows;
        if (tree) {
            TreeWalk walk;
            walk.dats = with;
            walk.keep = keep;
            walk.jobs = 2;
            walk.cancel = &go;
            WalkTree(dir.path().string(), "", rows, walk);
            return rows;
        }
        FolderState state;
        state.CurrentFolder = dir.path().string();
        state.Dats = with;
        state.KeepDigests = keep;
        PosixDirectoryEnumerator directories;
        ScanWorker(state, directories, rows, go, nullptr, {}, 2);
        return rows;
    };

    for (const bool tree : {false, true}) {
        // With DATs and no digests, the folder gives six rows (four loose files and two zip
        // members); the tree adds sub/deep.zip and sub/one.md.gz, making eight.
        const Rows expected = list(&dats, DigestKeeping::kNone, tree);
        ASSERT_EQ(expected.rows.size(), tree ? 8u : 6u);
        for (const DigestKeeping keep : {DigestKeeping::kWithSha1, DigestKeeping::kWithoutSha1}) {
            SCOPED_TRACE(keep == DigestKeeping::kWithSha1 ? "SHA-1 kept" : "SHA-1 not kept");
            SCOPED_TRACE(tree ? "the tree" : "the folder");
            // The same files are listed without DATs but keeping digests, the state that refilling
            // starts from.
            const Rows before = list(nullptr, keep, tree);
            ASSERT_EQ(before.rows.size(), expected.rows.size());
            // Emptying the folder means JudgeFromDigests can answer only from what the rows kept.
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directories(dir.path());
            std::vector<ListedImage> unread;
            std::vector<JudgedRow> judged = JudgeFromDigests(before.rows, dats, &unread);
            std::vector<std::string> unreadNames;
            for (const ListedImage& image : unread) unreadNames.push_back(image.name);
            // unknown.bin and set.zip#b.md are never unread: no DAT rom matches them, so the
            // digests can tell that without their SHA-1.
            Names halvesOnly{"halves.md"};
            Names all{"halves.md", "loose.bin", "set.zip#a#1.md", "smd.smd"};
            if (tree) {
                for (Names* names : {&halvesOnly, &all}) {
                    names->push_back("sub/deep.zip#deep.md");
                    names->push_back("sub/one.md.gz#one.md");
                }
            }
            if (keep == DigestKeeping::kWithSha1) {
                EXPECT_EQ(unreadNames, halvesOnly) << "MD halves are not put back in the pass";
            } else {
                EXPECT_EQ(unreadNames, all) << "a match a DAT confirms by SHA-1";
            }
            // The files come back before the reading that needs them.
            write();
            const CancelFlag go{0};
            std::vector<JudgedRow> read = JudgeByReading(dir.path().string(), unread, dats, keep, go);
            EXPECT_EQ(read.size(), unread.size());
            judged.insert(judged.end(), read.begin(), read.end());
            ASSERT_EQ(judged.size(), expected.rows.size());
            for (const JudgedRow& one : judged) {
                // one.row is a row number from the listing without DATs; indexing expected with it
                // relies on both listings giving their rows in the same order.
                const auto k = static_cast<std::size_t>(one.row);
                EXPECT_EQ(one.verdict.text, expected.texts[k]) << expected.rows[k].name;
                EXPECT_EQ(one.verdict.roms, expected.roms[k]) << expected.rows[k].name;
                // Every row, the unmatched ones included, must end up with some text in the DAT
                // column.
                EXPECT_FALSE(one.verdict.text.empty()) << expected.rows[k].name;
            }
        }
    }
}

}  // namespace
}  // namespace tavrel
