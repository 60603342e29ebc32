// Archives as an attacker or a careless tool makes them: names in other
// scripts, damaged gzip streams, bombs, files whose name lies about what
// they are, and listings at the edge of what the system allows.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "tests/archive_fixture.h"
#include "tests/listing_fakes.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::ArchiveMember;
using testing::Bytes;
using testing::TempDir;
using testing::VectorSink;
using testing::WriteArchive;
using Names = std::vector<std::string>;
using Problems = std::vector<std::pair<std::string, std::string>>;

Bytes Image(std::uint32_t seed, int layout = 1) {
    testing::HeaderFields fields;
    fields.overseasTitle = "SAFE " + std::to_string(seed);
    return testing::EncodeLayout(testing::MakeRom(0x20000, fields, seed), layout);
}

Bytes Join(std::initializer_list<const Bytes*> parts) {
    Bytes all;
    for (const Bytes* part : parts) all.insert(all.end(), part->begin(), part->end());
    return all;
}

using testing::ListFolder;

class ArchiveSafety : public ::testing::Test {
protected:
    void SetUp() override { SetDiagnosticStream(nullptr); }
    void TearDown() override {
        SetDiagnosticStream(stdout);
        std::setlocale(LC_ALL, "C");
    }
};

// A zip whose names are written as raw bytes with no flag saying what they
// are (as old tools write them).
Bytes ZipWithRawNames(const std::vector<ArchiveMember>& members) {
    std::vector<testing::DeflatedMember> zipped;
    std::vector<Bytes> deflated;
    deflated.reserve(members.size());
    for (const ArchiveMember& member : members) {
        deflated.push_back(testing::Deflate(member.bytes));
        zipped.push_back({member.name, &deflated.back(), testing::Crc32Of(member.bytes), member.bytes.size()});
    }
    return testing::MakeDeflatedZip(zipped);
}

// Names in Japanese and with accents come out as the same UTF-8 in every
// kind of archive, whatever the locale of the process.
TEST_F(ArchiveSafety, MemberNamesAreUtf8WhateverTheLocale) {
    const std::string japanese = "\xe3\x81\xb7\xe3\x82\x88\xe3\x81\xb7\xe3\x82\x88 (Japan).md";  // ぷよぷよ
    const std::string accented = "Pok\xc3\xa9mon Demo (Brazil).md";
    TempDir dir;
    const std::vector<ArchiveMember> members = {{japanese, Image(1)}, {accented, Image(2)}};
    // libarchive writes UTF-8 names (a flagged zip, 7z's UTF-16, pax) in a
    // UTF-8 locale.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (const char* kind : {"zip", "7z", "tar"}) {
        ASSERT_TRUE(WriteArchive((dir.path() / (std::string("set.") + kind)).string(), kind, members)) << kind;
    }
    std::setlocale(LC_ALL, "C");
    dir.Write("raw.zip", ZipWithRawNames(members));

    Names expected = {".."};
    for (const char* archive : {"raw.zip", "set.7z", "set.tar", "set.zip"}) {
        expected.push_back(std::string(archive) + "#" + japanese);
        expected.push_back(std::string(archive) + "#" + accented);
    }
    for (const char* locale : {"C", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        for (unsigned jobs : {1u, 2u}) {
            const testing::FolderListing listing = ListFolder(dir.path().string(), jobs);
            EXPECT_EQ(listing.Names(), expected) << locale << ", " << jobs << " workers";
            EXPECT_TRUE(listing.problems.empty()) << listing.problems.front().second;
        }
    }
    std::setlocale(LC_ALL, "C");
    // The report tool, which sets no locale, in a C and a UTF-8 environment.
    for (const char* environment : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
        const testing::ProcessResult report =
            testing::RunProcess({"/usr/bin/env", environment, TAVREL_REPORT_PATH, (dir.path() / "set.7z").string()});
        EXPECT_EQ(report.exitCode, 0) << report.err;
        EXPECT_NE(report.out.find("set.7z#" + japanese + "\tFile"), std::string::npos) << environment << report.out;
    }
}

// A gzip stream is checked against its CRC-32 and length, in a plain .gz and
// in a compressed tar; the damage is named and the other files are listed.
TEST_F(ArchiveSafety, GzipStreamsAreChecked) {
    TempDir dir;
    const Bytes image = Image(3);
    const Bytes tar = [&] {
        Bytes all = testing::TarHeader("inside.bin", image.size());
        all.insert(all.end(), image.begin(), image.end());
        all.resize(all.size() + 1024 * 2, 0);  // end of archive
        return all;
    }();
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t trailerByte;  // from the end: 8 = CRC-32, 4 = length
    };
    const Bytes plain = testing::Compress("gzip", image);
    const Bytes tarred = testing::Compress("gzip", tar);
    const Case cases[] = {
        {"crc.bin.gz", plain, 8},
        {"length.bin.gz", plain, 4},
        {"crc.tar.gz", tarred, 8},
    };
    for (const Case& c : cases) {
        Bytes bad = c.stream;
        bad[bad.size() - c.trailerByte] ^= 0x01;
        dir.Write(c.name, bad);
    }
    // A tar padded past its end, as tar pads to whole records: the stream
    // is still read to its end and checked.
    Bytes padded = tar;
    padded.resize(padded.size() + (1 << 20), 0);
    Bytes paddedStream = testing::Compress("gzip", padded);
    paddedStream[paddedStream.size() - 8] ^= 0x01;
    dir.Write("padded.tar.gz", paddedStream);
    dir.Write("good.bin.gz", plain);
    dir.Write("good.tar.gz", tarred);
    // Two gzip members joined read as one stream, as gzip reads them.
    const Bytes firstHalf = testing::Compress("gzip", Bytes(image.begin(), image.begin() + 0x8000));
    const Bytes secondHalf = testing::Compress("gzip", Bytes(image.begin() + 0x8000, image.end()));
    dir.Write("twice.bin.gz", Join({&firstHalf, &secondHalf}));
    dir.Write("cut.bin.gz", Bytes(plain.begin(), plain.end() - 6));
    // A gzip inside a gzip: each layer checked and named.
    dir.Write("layers.bin.gz.gz", testing::Compress("gzip", plain));
    for (const auto& [name, trailerByte] : {std::pair{"innercrc.bin.gz.gz", 8}, std::pair{"innerlength.bin.gz.gz", 4}}) {
        Bytes bad = plain;
        bad[bad.size() - trailerByte] ^= 0x01;
        dir.Write(name, testing::Compress("gzip", bad));
    }
    const std::string folder = dir.path().string();
    for (unsigned jobs : {1u, 2u}) {
        const testing::FolderListing listing = ListFolder(folder, jobs);
        EXPECT_EQ(listing.Names(), (Names{"..", "crc.tar.gz#inside.bin", "good.bin.gz#good.bin",
                                          "good.tar.gz#inside.bin", "layers.bin.gz.gz#layers.bin.gz#layers.bin",
                                          "padded.tar.gz#inside.bin", "twice.bin.gz#twice.bin"}));
        // A plain stream's one member is what is damaged. In a compressed
        // tar the trailer comes after the tar's end, and its CRC-32 cannot
        // say which member is damaged: the archive is named, its rows stay.
        EXPECT_EQ(listing.problems, (Problems{
                                        {folder + "/crc.bin.gz#crc.bin", "damaged: gzip: incorrect data check"},
                                        {folder + "/crc.tar.gz", "damaged: gzip: incorrect data check"},
                                        {folder + "/cut.bin.gz#cut.bin", "damaged: gzip stream cut off"},
                                        {folder + "/innercrc.bin.gz.gz#innercrc.bin.gz#innercrc.bin",
                                         "damaged: gzip: incorrect data check"},
                                        {folder + "/innerlength.bin.gz.gz#innerlength.bin.gz#innerlength.bin",
                                         "damaged: gzip: incorrect length check"},
                                        {folder + "/length.bin.gz#length.bin", "damaged: gzip: incorrect length check"},
                                        {folder + "/padded.tar.gz", "damaged: gzip: incorrect data check"},
                                    }))
            << jobs << " workers";
    }
    const testing::ProcessResult report = testing::RunProcess({TAVREL_REPORT_PATH, folder + "/crc.bin.gz"});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.err, "tavrel-report: " + folder + "/crc.bin.gz#crc.bin: cannot examine: damaged: gzip: "
                          "incorrect data check\n");
}

// Content, not name: a file that is not an archive is analysed as the file
// it is, whatever it is called, and a real archive is read whatever its
// extension among the archive names.
TEST_F(ArchiveSafety, WhatAFileHoldsDecidesHowItIsRead) {
    TempDir dir;
    const Bytes image = Image(4);
    for (const char* name : {"image.zip", "image.tar", "image.gz", "image.7z", "image.tar.xz"}) dir.Write(name, image);
    ASSERT_TRUE(WriteArchive((dir.path() / "zipped.tar").string(), "zip", {{"in.bin", image}}));
    dir.Write("text.zip", Bytes(5000, 'z'));
    dir.Write("empty.gz", {});
    const std::string folder = dir.path().string();
    const Names expected = {"..", "image.7z", "image.gz", "image.tar", "image.tar.xz", "image.zip", "zipped.tar#in.bin"};
    for (unsigned jobs : {1u, 2u}) {
        const testing::FolderListing listing = ListFolder(folder, jobs);
        EXPECT_EQ(listing.Names(), expected) << jobs << " workers";
        EXPECT_TRUE(listing.problems.empty()) << listing.problems.front().first;
    }
    // Dropped, they give the same rows under their whole paths.
    FolderState state;
    VectorSink sink;
    EXPECT_EQ(HandleDroppedFiles(state, sink, {folder + "/image.zip", folder + "/image.gz", folder + "/text.zip"}), 2);
    EXPECT_EQ(sink.Names(), (Names{folder + "/image.zip", folder + "/image.gz"}));
    // The rows are those of the loose file.
    VectorSink loose;
    HandleDroppedFiles(state, loose, {dir.Write("image.bin", image)});
    EXPECT_EQ(std::vector<std::string>(sink.rows[0].cells.begin() + 1, sink.rows[0].cells.end()),
              std::vector<std::string>(loose.rows[0].cells.begin() + 1, loose.rows[0].cells.end()));
}

// Nothing is lost for its name or its wrapping: the bytes decide the reader
// (a zip named .bin, a 7z named .md, a gzip without an extension), a
// compressed stream holds a tar only when a tar header starts it (an image
// whose copier header is zeros is the stream's one file), and what cannot
// be read is named: a split zip's parts, a member over the limit.
TEST_F(ArchiveSafety, NothingIsLostWhateverTheName) {
    TempDir dir;
    const Bytes image = testing::EncodeLayout(testing::MakeRom(0x20000, {}, 61), 4, 0);  // a zero-filled header
    const Bytes other = Image(62);
    const std::string folder = dir.path().string();
    dir.Write("x.bin", image);
    dir.Write("x.bin.gz", testing::Compress("gzip", image));
    dir.Write("x.bin.bz2", testing::Compress("bzip2", image));
    dir.Write("x.bin.xz", testing::Compress("xz", image));
    dir.Write("stream", testing::Compress("gzip", image));
    dir.Write("empty.gz", testing::Compress("gzip", {}));
    const Bytes bzipped = testing::Compress("bzip2", image);
    dir.Write("cut.bz2", Bytes(bzipped.begin(), bzipped.begin() + static_cast<long>(bzipped.size() / 2)));
    dir.Write("zeros.gz", testing::Compress("gzip", Bytes(kArchiveMemberLimit + 1, 0)));
    ASSERT_TRUE(WriteArchive(folder + "/zipped.bin", "zip", {{"in.bin", other}}));
    ASSERT_TRUE(WriteArchive(folder + "/solid.md", "7z", {{"in.md", other}}));
    // A zip with a self-extractor in front of it.
    Bytes zip = ZipWithRawNames({{"sfx.bin", other}});
    Bytes stub = {'M', 'Z'};
    stub.resize(4096, 0x90);
    dir.Write("setup.exe", Join({&stub, &zip}));
    // The last part of a split zip (its end record on disk 2) and the first
    // (a spanning mark before the first local header).
    Bytes last = zip;
    last[last.size() - 22 + 4] = 2;
    last[last.size() - 22 + 6] = 2;
    dir.Write("split.zip", last);
    const Bytes mark = {'P', 'K', 0x07, 0x08};
    dir.Write("split.z01", Join({&mark, &zip}));
    // A middle part starts anywhere in the data; a file named so beside no
    // split zip is a file like any other.
    dir.Write("split.z02", Bytes(3000, 0x5A));
    dir.Write("alone.z02", Bytes(3000, 0x5A));
    // A method libarchive does not read is said to be that, not damage.
    const Bytes deflated = testing::Deflate(other);
    testing::DeflatedMember d64{"d64.bin", &deflated, testing::Crc32Of(other), other.size()};
    d64.method = 9;
    dir.Write("d64.zip", testing::MakeDeflatedZip({d64}));

    const Names expected = {"..",          "setup.exe#sfx.bin",   "solid.md#in.md",    "stream#stream",
                            "x.bin",       "x.bin.bz2#x.bin",     "x.bin.gz#x.bin",    "x.bin.xz#x.bin",
                            "zipped.bin#in.bin"};
    for (unsigned jobs : {1u, 2u}) {
        const testing::FolderListing listing = ListFolder(folder, jobs);
        EXPECT_EQ(listing.Names(), expected) << jobs << " workers";
        std::map<std::string, std::string> problems(listing.problems.begin(), listing.problems.end());
        EXPECT_EQ(problems.count(folder + "/cut.bz2"), 1u) << "a stream cut short is named, not taken for empty";
        EXPECT_EQ(problems.erase(folder + "/cut.bz2"), 1u);
        EXPECT_EQ(problems, (std::map<std::string, std::string>{
                                {folder + "/d64.zip#d64.bin", "not supported (Deflate64)"},
                                {folder + "/split.z01", "split zip: not read"},
                                {folder + "/split.z02", "split zip: not read"},
                                {folder + "/split.zip", "split zip: not read"},
                                {folder + "/zeros.gz#zeros", "larger than 64 MiB, passed over"}}))
            << jobs << " workers";
        // Each wrapping gives the loose file's row.
        const auto cells = [&](const std::string& name) {
            for (const testing::StoredRow& row : listing.rows) {
                if (row.cells[0] == name) return std::vector<std::string>(row.cells.begin() + 1, row.cells.end());
            }
            return std::vector<std::string>{};
        };
        for (const char* name : {"x.bin.gz#x.bin", "x.bin.bz2#x.bin", "x.bin.xz#x.bin", "stream#stream"}) {
            EXPECT_EQ(cells(name), cells("x.bin")) << name;
        }
    }
}

// An archive inside an archive is read one level down, named by both; one
// level further is named, not read. Images whose bytes only look like an
// archive's are listed as the images they are, loose or inside an archive.
TEST_F(ArchiveSafety, ArchivesInArchivesAndImagesThatLookLikeThem) {
    TempDir dir;
    const std::string folder = dir.path().string();
    const Bytes image = Image(71);
    const auto archived = [&](const char* kind, std::vector<ArchiveMember> members) {
        const std::string path = (dir.path() / "made.tmp").string();
        EXPECT_TRUE(WriteArchive(path, kind, members));
        std::ifstream in(path, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        ::unlink(path.c_str());
        return bytes;
    };
    const Bytes inner = archived("zip", {{"game.md", image}});
    ASSERT_TRUE(WriteArchive(folder + "/outer.zip", "zip", {{"inner.zip", inner}, {"loose.md", Image(72)}}));
    ASSERT_TRUE(WriteArchive(folder + "/gz.zip", "zip", {{"game.md.gz", testing::Compress("gzip", image)}}));
    ASSERT_TRUE(WriteArchive(folder + "/outer.7z", "7z", {{"inner.zip", inner}}));
    dir.Write("inner.zip.gz", testing::Compress("gzip", inner));
    const Bytes middle = archived("zip", {{"deep.zip", inner}});
    ASSERT_TRUE(WriteArchive(folder + "/three.zip", "zip", {{"middle.zip", middle}}));
    // Copier headers that start as a zip's or a gzip's would, and a plain
    // image that starts "MZ" and ends in what looks like an empty zip's end
    // record.
    Bytes pk = testing::EncodeLayout(testing::MakeRom(0x20000, {}, 73), kLayoutBinAddedHeader);
    const Bytes local = {'P', 'K', 3, 4};
    std::copy(local.begin(), local.end(), pk.begin());
    dir.Write("pk.smd", pk);
    Bytes tar = testing::EncodeLayout(testing::MakeRom(0x20000, {}, 76), kLayoutBinAddedHeader);
    const std::string ustar = "ustar";
    std::copy(ustar.begin(), ustar.end(), tar.begin() + 257);
    dir.Write("ustar.bin", tar);
    Bytes gz = testing::EncodeLayout(testing::MakeRom(0x20000, {}, 74), kLayoutBinAddedHeader);
    gz[0] = 0x1F;
    gz[1] = 0x8B;
    gz[2] = 8;
    dir.Write("gz.bin", gz);
    Bytes bzh = testing::EncodeLayout(testing::MakeRom(0x20000, {}, 78), kLayoutBinAddedHeader);
    const std::string bzip2 = "BZh9";
    std::copy(bzip2.begin(), bzip2.end(), bzh.begin());
    dir.Write("bzh.bin", bzh);
    Bytes mz = testing::MakeRom(0x20000, {}, 75);
    mz[0] = 'M';
    mz[1] = 'Z';
    const Bytes end = {'P', 'K', 5, 6};
    std::copy(end.begin(), end.end(), mz.end() - 22);
    std::fill(mz.end() - 18, mz.end(), 0);
    dir.Write("mz.bin", mz);
    ASSERT_TRUE(WriteArchive(folder + "/holds.zip", "zip", {{"pk.smd", pk}}));
    // The last part of a split zip starts with the data the part before it
    // left off in; an image may end as such a part does.
    const Bytes splitEnd = {'P', 'K', 5, 6, 2, 0, 2, 0, 1, 0, 1, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes part(1000, 0x5A);
    part.insert(part.end(), splitEnd.begin(), splitEnd.end());
    dir.Write("part.zip", part);
    Bytes endsSplit = testing::MakeRom(0x20000, {}, 77);
    std::copy(splitEnd.begin(), splitEnd.end(), endsSplit.end() - 22);
    dir.Write("ends.bin", endsSplit);

    const Names expected = {"..",
                            "bzh.bin",
                            "ends.bin",
                            "gz.bin",
                            "gz.zip#game.md.gz#game.md",
                            "holds.zip#pk.smd",
                            "inner.zip.gz#inner.zip#game.md",
                            "mz.bin",
                            "outer.7z#inner.zip#game.md",
                            "outer.zip#inner.zip#game.md",
                            "outer.zip#loose.md",
                            "pk.smd",
                            "ustar.bin"};
    for (unsigned jobs : {1u, 2u}) {
        const testing::FolderListing listing = ListFolder(folder, jobs);
        EXPECT_EQ(listing.Names(), expected) << jobs << " workers";
        EXPECT_EQ(listing.problems,
                  (Problems{{folder + "/part.zip", "split zip: not read"},
                            {folder + "/three.zip#middle.zip#deep.zip",
                             "not read: an archive inside an archive inside an archive"}}))
            << jobs << " workers";
        // Each gives the loose image's row.
        const auto cells = [&](const std::string& name) {
            for (const testing::StoredRow& row : listing.rows) {
                if (row.cells[0] == name) return std::vector<std::string>(row.cells.begin() + 1, row.cells.end());
            }
            return std::vector<std::string>{};
        };
        EXPECT_EQ(cells("outer.zip#inner.zip#game.md"), cells("gz.zip#game.md.gz#game.md"));
        EXPECT_EQ(cells("holds.zip#pk.smd"), cells("pk.smd"));
        EXPECT_FALSE(cells("mz.bin").empty());
    }
    // The report tool names what it could not read, with exit status 1.
    const testing::ProcessResult report = testing::RunProcess({TAVREL_REPORT_PATH, folder});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_NE(report.err.find("three.zip#middle.zip#deep.zip"), std::string::npos) << report.err;
    // The header tools take such an image by the name its row has.
    for (const char* name : {"bzh.bin", "gz.bin", "pk.smd", "ustar.bin"}) {
        const std::string path = folder + "/" + name;
        const testing::ProcessResult explain = testing::RunProcess({TAVREL_REPORT_PATH, "--explain", path});
        EXPECT_EQ(explain.exitCode, 0) << explain.err;
        EXPECT_TRUE(explain.out.starts_with(path + "\n")) << explain.out.substr(0, 200);
        EXPECT_EQ(explain.err, "");
        const testing::ProcessResult check = testing::RunProcess({TAVREL_REPORT_PATH, "--check", path});
        EXPECT_EQ(check.exitCode, 0) << check.err;
        EXPECT_EQ(check.err, "");
    }
}

// A nest of archives is read within one budget: what an archive inside
// another inflates counts against the outer one's bounds, so a small zip of
// compressed streams of zeros is passed over, not inflated to gigabytes.
TEST_F(ArchiveSafety, ANestOfArchivesIsOneBudget) {
    TempDir dir;
    const Bytes zeroStream = testing::Compress("bzip2", Bytes(1 << 20, 0));
    Bytes zeros;
    for (int j = 0; j < 63; ++j) zeros.insert(zeros.end(), zeroStream.begin(), zeroStream.end());
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 100; ++i) members.push_back({"zero" + std::to_string(i) + ".bin.bz2", zeros});
    const std::string nest = (dir.path() / "nest.zip").string();
    ASSERT_TRUE(WriteArchive(nest, "zip-store", members));
    const Bytes image = Image(9);
    dir.Write("loose.bin", image);
    const testing::ProcessResult report = testing::RunProcess({TAVREL_REPORT_PATH, dir.path().string()}, 120);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_NE(report.err.find(nest + ": cannot examine: passed over: it inflates to more than 200 times its size\n"),
              std::string::npos)
        << report.err;
    // The outer budget is spent after a few members of 63 MiB.
    std::size_t inner = 0;
    for (std::size_t at = report.err.find(nest + "#zero"); at != std::string::npos; at = report.err.find(nest + "#zero", at + 1)) {
        ++inner;
    }
    EXPECT_LE(inner, 8u) << report.err;
    EXPECT_NE(report.out.find("\nloose.bin\tFile"), std::string::npos);
}

// What a bomb has that a set lacks is bytes that give nothing: a solid set
// of near-identical images is read whole however well it compresses, and
// the bytes of members that give no image still stop a bomb.
TEST_F(ArchiveSafety, BudgetsStopBombsNotSets) {
    TempDir dir;
    std::vector<ArchiveMember> set;
    Bytes image = testing::MakeRom(0x20000, {}, 71);
    for (int i = 0; i < 60; ++i) {
        image[0x1000] = static_cast<std::uint8_t>(i);  // revisions that differ by a byte
        set.push_back({"rev" + std::to_string(100 + i) + ".bin", image});
    }
    const std::string setPath = (dir.path() / "set.7z").string();
    ASSERT_TRUE(WriteArchive(setPath, "7z", set));
    std::vector<ArchiveMember> bomb = set;
    for (int i = 0; i < 4; ++i) bomb.insert(bomb.begin() + 10, {"zeros" + std::to_string(i), Bytes(4 << 20, 0)});
    const std::string bombPath = (dir.path() / "bomb.7z").string();
    ASSERT_TRUE(WriteArchive(bombPath, "7z", bomb));
    const auto read = [](const std::string& path, bool images) {
        std::pair<int, Problems> result;
        ArchiveCallbacks callbacks;
        callbacks.limits.inflateFloor = 1 << 20;
        callbacks.limits.inflateRatio = 10;  // the set inflates to far more than 10 times its size
        callbacks.member = [&](const std::string&, std::unique_ptr<unsigned char[]>, std::uint64_t) { ++result.first; };
        callbacks.problem = [&](const std::string& name, bool, const std::string& reason) {
            result.second.emplace_back(name, reason);
        };
        if (images) {
            callbacks.wanted = [](const unsigned char* bytes, std::uint64_t size) {
                const ReadOnlyFile member(bytes, size);
                RomHeader header{};
                return LocateRomHeader(member, &header) != kLayoutNone;
            };
        }
        const ReadOnlyFile file(path.c_str());
        EXPECT_TRUE(ReadArchive(file, path, callbacks));
        return result;
    };
    const auto whole = read(setPath, true);
    EXPECT_EQ(whole.first, 60);
    EXPECT_TRUE(whole.second.empty()) << whole.second.front().second;
    const Problems ratio = {{"", "passed over: it inflates to more than 10 times its size"}};
    EXPECT_EQ(read(setPath, false).second, ratio) << "without knowing what is wanted, the set looks like a bomb";
    const auto stopped = read(bombPath, true);
    EXPECT_EQ(stopped.second, ratio);
    EXPECT_LT(stopped.first, 14);
}

// A member's fault is named as the member's row would be, the member of a
// plain compressed stream included.
TEST_F(ArchiveSafety, MessagesNameMembersAsRowsDo) {
    TempDir dir;
    // A member without a name whose data do not match its CRC-32.
    Bytes zip = ZipWithRawNames({{"", Image(5)}});
    zip[zip.size() / 2] ^= 0x40;
    const std::string nameless = dir.Write("nameless.zip", zip);
    const testing::FolderListing listing = ListFolder(dir.path().string(), 1);
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0].first, nameless + "#") << "the archive itself is not what is damaged";
}

// Bombs: archives that inflate far beyond their size end in a few seconds,
// named as passed over, and every other row of the folder is kept.
TEST_F(ArchiveSafety, BombsArePassedOverQuickly) {
    TempDir dir;
    const Bytes zeros(1 << 20, 0);
    const Bytes image = Image(6);
    dir.Write("a-loose.bin", image);
    dir.Write("z-loose.bin", image);
    const std::string folder = dir.path().string();

    // tar.bz2: 500 members of 63 MiB of zeros, each made of 63 joined streams
    // of 1 MiB of zeros.
    const Bytes zeroStream = testing::Compress("bzip2", zeros);
    {
        Bytes bomb;
        const Bytes imageHeader = testing::TarHeader("first.bin", image.size());
        const Bytes firstImage = testing::Compress("bzip2", Join({&imageHeader, &image}));
        bomb = firstImage;
        for (int i = 0; i < 500; ++i) {
            const Bytes header = testing::Compress("bzip2", testing::TarHeader("zero" + std::to_string(i), 63ull << 20));
            bomb.insert(bomb.end(), header.begin(), header.end());
            for (int j = 0; j < 63; ++j) bomb.insert(bomb.end(), zeroStream.begin(), zeroStream.end());
        }
        dir.Write("many.tar.bz2", bomb);
    }
    // tar.bz2 with one member of 16 GiB, over the member limit.
    {
        Bytes bomb = testing::Compress("bzip2", testing::TarHeader("huge.bin", 16ull << 30));
        for (int j = 0; j < 16 * 1024; ++j) bomb.insert(bomb.end(), zeroStream.begin(), zeroStream.end());
        dir.Write("huge.tar.bz2", bomb);
    }
    // tar.gz: the same with gzip members.
    {
        const Bytes gzipZeros = testing::Compress("gzip", zeros);
        Bytes bomb;
        for (int i = 0; i < 200; ++i) {
            const Bytes header = testing::Compress("gzip", testing::TarHeader("zero" + std::to_string(i), 63ull << 20));
            bomb.insert(bomb.end(), header.begin(), header.end());
            for (int j = 0; j < 63; ++j) bomb.insert(bomb.end(), gzipZeros.begin(), gzipZeros.end());
        }
        dir.Write("many.tar.gz", bomb);
    }
    // zip: 100 members of 63 MiB, deflated once.
    {
        const Bytes member(63 << 20, 0);
        const Bytes deflated = testing::Deflate(member);
        std::vector<testing::DeflatedMember> members;
        for (int i = 0; i < 100; ++i) members.push_back({"zero" + std::to_string(i), &deflated, testing::Crc32Of(member), member.size()});
        dir.Write("many.zip", testing::MakeDeflatedZip(members));
    }
    const auto start = std::chrono::steady_clock::now();
    const testing::ProcessResult report = testing::RunProcess({TAVREL_REPORT_PATH, folder}, 120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(report.exitCode, 1);
    for (const char* bomb : {"huge.tar.bz2", "many.tar.bz2", "many.tar.gz", "many.zip"}) {
        EXPECT_NE(report.err.find(folder + "/" + bomb + ": cannot examine: passed over: it inflates to more than 200 "
                                                      "times its size\n"),
                  std::string::npos)
            << bomb << "\n" << report.err;
    }
    EXPECT_NE(report.err.find(folder + "/huge.tar.bz2#huge.bin: cannot examine: larger than 64 MiB, passed over\n"),
              std::string::npos);
    for (const char* row : {"\na-loose.bin\tFile", "\nz-loose.bin\tFile", "\nmany.tar.bz2#first.bin\tFile"}) {
        EXPECT_NE(report.out.find(row), std::string::npos) << row;
    }
    // Not a timing assertion: a hung listing would fail above; this only
    // says what it took.
    std::printf("bombs passed over in %.1f s\n", seconds);
}

// A stop asked for inside an archive ends its reading between blocks.
TEST_F(ArchiveSafety, AStopEndsAnArchiveBetweenBlocks) {
    TempDir dir;
    const Bytes zeros(1 << 20, 0);
    const Bytes zeroStream = testing::Compress("bzip2", zeros);
    Bytes slow = testing::Compress("bzip2", testing::TarHeader("a", 60ull << 20));
    for (int j = 0; j < 60; ++j) slow.insert(slow.end(), zeroStream.begin(), zeroStream.end());
    const std::string path = dir.Write("slow.tar.bz2", slow);
    const ReadOnlyFile file(path.c_str());
    int blocks = 0;
    ArchiveCallbacks callbacks;
    bool member = false;
    Problems problems;
    callbacks.member = [&](const std::string&, std::unique_ptr<unsigned char[]>, std::uint64_t) { member = true; };
    callbacks.problem = [&](const std::string& name, bool, const std::string& reason) { problems.emplace_back(name, reason); };
    callbacks.stopped = [&] { return ++blocks > 3; };
    EXPECT_TRUE(ReadArchive(file, "slow.tar.bz2", callbacks));
    EXPECT_FALSE(member);
    EXPECT_TRUE(problems.empty()) << "a stop is quiet";
    EXPECT_EQ(blocks, 4);
}

// TSV escapes the C1 controls (U+0080 to U+009F) of names as it escapes C0
// controls; CSV and JSON keep them as they are.
TEST_F(ArchiveSafety, C1ControlsAreEscapedInTsv) {
    TempDir dir;
    const std::string csi = "\xc2\x9b";  // U+009B, a terminal's escape
    const std::string next = "\xc2\x85";  // U+0085, a line break to many readers
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    ASSERT_TRUE(WriteArchive((dir.path() / "odd.zip").string(), "zip", {{"a" + csi + "31m" + next + "b.bin", Image(7)}}));
    std::setlocale(LC_ALL, "C");
    const std::string path = (dir.path() / "odd.zip").string();
    const testing::ProcessResult tsv = testing::RunProcess({TAVREL_REPORT_PATH, path});
    EXPECT_NE(tsv.out.find("odd.zip#a\\xc2\\x9b31m\\xc2\\x85b.bin\tFile"), std::string::npos) << tsv.out;
    EXPECT_EQ(tsv.out.find(csi), std::string::npos);
    const testing::ProcessResult json = testing::RunProcess({TAVREL_REPORT_PATH, "--format", "json", path});
    EXPECT_NE(json.out.find("odd.zip#a" + csi + "31m" + next + "b.bin\""), std::string::npos);
    const testing::ProcessResult csv = testing::RunProcess({TAVREL_REPORT_PATH, "--format", "csv", path});
    EXPECT_NE(csv.out.find("odd.zip#a" + csi + "31m" + next + "b.bin,File"), std::string::npos);
}

// Listings at the system's limits: few descriptors, or no threads to be had.
// Every row is still listed.
TEST_F(ArchiveSafety, ListingsWithinTheSystemsLimits) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const Bytes image = Image(8);
    const int kImages = 300;
    for (int i = 0; i < kImages; ++i) ::chmod(dir.Write("img" + std::to_string(1000 + i) + ".bin", image).c_str(), 0644);
    ASSERT_TRUE(WriteArchive((dir.path() / "set.zip").string(), "zip", {{"in.bin", image}}));
    ::chmod((dir.path() / "set.zip").c_str(), 0644);
    const auto rowsOf = [](const std::string& out) {
        int rows = 0;
        for (std::size_t at = out.find("\tFile\t"); at != std::string::npos; at = out.find("\tFile\t", at + 1)) ++rows;
        return rows;
    };
    // Few descriptors, many workers.
    const testing::ProcessResult few = testing::RunProcess(
        {"/usr/bin/prlimit", "--nofile=48:48", TAVREL_REPORT_PATH, "--jobs", "256", dir.path().string()});
    EXPECT_EQ(few.exitCode, 0) << few.err;
    EXPECT_EQ(rowsOf(few.out), kImages + 1);
    // No thread to be had: as an unprivileged user allowed one process.
    // The program is copied where that user can reach it when the checkout
    // lies in a folder only its owner can enter.
    const std::string report = testing::ReachableByOthers(TAVREL_REPORT_PATH);
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0 &&
        testing::RunProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", report,
                             "--version"})
                .exitCode == 0) {
        const testing::ProcessResult alone = testing::RunProcess(
            {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "/usr/bin/env",
             "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/prlimit", "--nproc=1:1", report, "--jobs", "8", dir.path().string()});
        EXPECT_EQ(alone.exitCode, 0) << alone.err;
        EXPECT_EQ(rowsOf(alone.out), kImages + 1);
        EXPECT_EQ(alone.out, few.out);
    }
}

}  // namespace
}  // namespace tavrel
