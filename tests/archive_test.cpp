// Cartridge images inside archives: every kind, the rows they give, and
// damaged, encrypted, oversized and odd archives.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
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

// Builds a 0x20000-byte ROM whose overseas title includes the seed, so each seed yields distinct
// header bytes. The ROM is then encoded in the fixture's numbered layout.
Bytes Image(int layout, std::uint32_t seed) {
    testing::HeaderFields fields;
    fields.overseasTitle = "ARCHIVED " + std::to_string(seed);
    return testing::EncodeLayout(testing::MakeRom(0x20000, fields, seed), layout);
}

using testing::ListFolder;

// The row a loose file with these bytes gets, column 0 aside.
std::vector<std::string> LooseRow(const TempDir& dir, const Bytes& bytes) {
    // Reusing the name loose.tmp overwrites the previous scratch file on each call. The file is
    // analysed on its own, and its row is built with an empty name. Dropping cell 0 keeps only the
    // columns an archive member's row must match.
    const std::string path = dir.Write("loose.tmp", bytes);
    FolderState state;
    EXPECT_TRUE(AnalyseFile(state, path.c_str()));
    const RowView row = MakeFileRow("", state.WorkRow);
    return std::vector<std::string>(row.cells.begin() + 1, row.cells.end());
}

class Archives : public ::testing::Test {
protected:
    // The diagnostic stream is set to null before each test and set back to stdout after it.
    void SetUp() override { SetDiagnosticStream(nullptr); }
    void TearDown() override { SetDiagnosticStream(stdout); }
};

TEST(ArchiveNames, WhichFilesAreArchivesAndHowMembersAreNamed) {
    // Matching ignores case and accepts compound tar suffixes as well as the short .tgz form.
    for (const char* name : {"a.zip", "A.ZIP", "b.7z", "c.gz", "d.tar", "e.tgz", "f.tar.gz", "g.tar.bz2", "h.tar.xz"}) {
        EXPECT_TRUE(IsArchiveName(name)) << name;
    }
    // A name that merely contains an archive suffix, or is a bare suffix with no dot before it, is
    // not an archive.
    for (const char* name : {"a.bin", "zip", "a.zip.bin", ".gz-notes", "a.md"}) EXPECT_FALSE(IsArchiveName(name)) << name;
    EXPECT_EQ(MemberRowName("Sonic.zip", "Sonic (USA, Europe).md"), "Sonic.zip#Sonic (USA, Europe).md");
    // The member keeps its folder path after the '#'.
    EXPECT_EQ(MemberRowName("set.tar.gz", "homebrew/demo.bin"), "set.tar.gz#homebrew/demo.bin");
}

// Each kind of archive gives one row per member with a header, exactly as the
// same bytes as a loose file, named archive#member; other members give none.
TEST_F(Archives, EveryKindGivesTheRowsOfItsImages) {
    TempDir dir;
    // Loose comparison files go in a separate folder, so they never appear in the listing under
    // test.
    TempDir scratch;
    const Bytes one = Image(1, 11), two = Image(2, 12), three = Image(5, 13);
    // notes.txt is 3000 'x' bytes with no header, so it must give no row. homebrew/two.smd tests a
    // member inside a folder.
    const std::vector<ArchiveMember> members = {
        {"one.bin", one}, {"notes.txt", Bytes(3000, 'x')}, {"homebrew/two.smd", two}, {"three.md", three}};
    // Each pair gives the kind passed to WriteArchive and the file name. "tar.gz" appears twice,
    // so the .tgz name is tested on the same format.
    const std::pair<const char*, const char*> kinds[] = {
        {"zip", "set.zip"},         {"zip-store", "stored.zip"}, {"7z", "set.7z"},       {"tar", "set.tar"},
        {"tar.gz", "set.tar.gz"},   {"tar.bz2", "set.tar.bz2"},  {"tar.xz", "set.tar.xz"}, {"tar.gz", "set.tgz"},
    };
    for (const auto& [kind, name] : kinds) {
        ASSERT_TRUE(WriteArchive((dir.path() / name).string(), kind, members)) << kind;
    }
    // A bare gzip holds one unnamed member, and its row name is the archive name without .gz:
    // game.bin.gz#game.bin.
    ASSERT_TRUE(WriteArchive((dir.path() / "game.bin.gz").string(), "gz", {{"", one}}));

    // Both worker counts must give the same row order. Archives are sorted by name, with "game"
    // before "set", but members keep their stored order: one.bin comes before homebrew/two.smd
    // even though 'h' sorts before 'o'.
    for (unsigned jobs : {1u, 2u}) {
        const testing::FolderListing listing = ListFolder(dir.path().string(), jobs);
        EXPECT_TRUE(listing.problems.empty()) << listing.problems.front().first << ": " << listing.problems.front().second;
        Names names;
        for (const testing::StoredRow& row : listing.rows) names.push_back(row.cells[0]);
        Names expected = {"..", "game.bin.gz#game.bin"};
        for (const char* archive : {"set.7z", "set.tar", "set.tar.bz2", "set.tar.gz", "set.tar.xz", "set.tgz",
                                    "set.zip", "stored.zip"}) {
            for (const char* member : {"one.bin", "homebrew/two.smd", "three.md"}) {
                expected.push_back(std::string(archive) + "#" + member);
            }
        }
        EXPECT_EQ(names, expected) << jobs << " workers";
        for (const testing::StoredRow& row : listing.rows) {
            if (row.cells[0] == "..") continue;
            const std::string& name = row.cells[0];
            // The source image is chosen by the member name's ending, and the gzip's single member
            // holds the same bytes as one.bin.
            const Bytes& bytes = name.ends_with("one.bin") || name.ends_with("#game.bin") ? one
                                 : name.ends_with("two.smd")                             ? two
                                                                                          : three;
            EXPECT_EQ(std::vector<std::string>(row.cells.begin() + 1, row.cells.end()), LooseRow(scratch, bytes))
                << name;
        }
    }
}

TEST_F(Archives, DroppedArchivesGiveTheirRows) {
    TempDir dir;
    const std::string zip = (dir.path() / "drop.zip").string();
    ASSERT_TRUE(WriteArchive(zip, "zip", {{"x.bin", Image(1, 3)}, {"y.txt", Bytes(10, 'y')}}));
    const std::string empty = (dir.path() / "empty.zip").string();
    ASSERT_TRUE(WriteArchive(empty, "zip", {}));
    FolderState state;
    // A non-empty listed folder lets the test see it cleared once the dropped rows replace the
    // listing.
    state.ListedFolder = "/somewhere";
    VectorSink sink;
    sink.AppendRow(MakeFolderRow("old"));
    // An archive with no members gives nothing to show, so the call returns 0 and leaves the sink
    // and folder as they were.
    EXPECT_EQ(HandleDroppedFiles(state, sink, {empty}), 0) << "nothing recognised changes nothing";
    EXPECT_EQ(sink.Names(), (Names{"old"}));
    // With the zip also dropped, the call returns 1. The old row is replaced by the zip's single
    // image row, named by the full archive path, while y.txt gives nothing.
    EXPECT_EQ(HandleDroppedFiles(state, sink, {empty, zip}), 1);
    EXPECT_EQ(sink.Names(), (Names{zip + "#x.bin"}));
    EXPECT_EQ(state.ListedFolder, "");
}

// Damaged, encrypted, oversized and odd archives: each fault is named with
// archive and member, the other members and files are still listed.
TEST_F(Archives, FaultsAreNamedAndTheRestIsListed) {
    TempDir dir;
    const Bytes good = Image(1, 21);
    const std::string folder = dir.path().string();
    // A stored member whose bytes no longer match the CRC-32 the zip keeps.
    const std::string badCrc = folder + "/bad-crc.zip";
    // Three identical stored members place the damaged one between two sound ones.
    ASSERT_TRUE(WriteArchive(badCrc, "zip-store", {{"good.bin", good}, {"flipped.bin", good}, {"after.bin", good}}));
    {
        std::fstream file(badCrc, std::ios::in | std::ios::out | std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The second member's data: past the first member and its header.
        const std::size_t second = all.find("flipped.bin");
        ASSERT_NE(second, std::string::npos);
        file.seekp(static_cast<std::streamoff>(second + 11 + 0x300));
        file.put('\x5A');
    }
    // The same in a 7z, whose stored members lie one after another past
    // its 32-byte signature header.
    const std::string bad7z = folder + "/bad-crc.7z";
    ASSERT_TRUE(WriteArchive(bad7z, "7z-store", {{"good.bin", good}, {"flipped.bin", good}, {"after.bin", good}}));
    {
        std::fstream file(bad7z, std::ios::in | std::ios::out | std::ios::binary);
        // The 32-byte header plus one whole member reaches the start of the second member, and
        // 0x300 more lands inside its data.
        file.seekp(static_cast<std::streamoff>(32 + good.size() + 0x300));
        file.put('\x5A');
    }
    // A zip cut in half.
    const std::string cut = folder + "/cut.zip";
    ASSERT_TRUE(WriteArchive(cut, "zip", {{"first.bin", Image(1, 22)}, {"second.bin", Image(1, 23)}}));
    // Halving the file loses the end record, so the reader must walk the members from the start;
    // the first member survives and the second is cut.
    ASSERT_EQ(::truncate(cut.c_str(), static_cast<off_t>(std::filesystem::file_size(cut) / 2)), 0);
    // An encrypted member.
    const std::string locked = folder + "/locked.zip";
    // Encryption support may be missing, so the result is kept rather than asserted; the problem
    // count and the encrypted check both depend on it.
    const bool canEncrypt = WriteArchive(locked, "zip", {{"secret.bin", good}}, "tavrel");
    // A member over the limit (zeros compress to almost nothing).
    const std::string bomb = folder + "/bomb.zip";
    // The zeros are one byte over the member limit, and small.bin after them must still be listed.
    ASSERT_TRUE(WriteArchive(bomb, "zip", {{"huge.bin", Bytes(kArchiveMemberLimit + 1, 0)}, {"small.bin", good}}));
    // An archive inside an archive, an archive without members, and a file
    // that only has an archive's name.
    const std::string inner = folder + "/inner.tmp";
    // The inner zip is written to a temporary file, read into memory and deleted, so it exists
    // only as a member of nested.zip.
    ASSERT_TRUE(WriteArchive(inner, "zip", {{"deep.bin", good}}));
    std::ifstream innerFile(inner, std::ios::binary);
    const Bytes innerBytes((std::istreambuf_iterator<char>(innerFile)), std::istreambuf_iterator<char>());
    std::filesystem::remove(inner);
    ASSERT_TRUE(WriteArchive(folder + "/nested.zip", "zip", {{"inner.zip", innerBytes}}));
    ASSERT_TRUE(WriteArchive(folder + "/empty.7z", "7z", {}));
    // 5000 'z' bytes carry an archive name without being an archive.
    dir.Write("fake.zip", Bytes(5000, 'z'));
    dir.Write("loose.bin", good);

    const testing::FolderListing listing = ListFolder(folder, 2);
    Names names;
    for (const testing::StoredRow& row : listing.rows) names.push_back(row.cells[0]);
    // The '7' in bad-crc.7z sorts before the 'z' in bad-crc.zip. The damaged flipped.bin members
    // are missing, and the nested member carries both levels in its name.
    Names expected = {"..",
                      "bad-crc.7z#good.bin",
                      "bad-crc.7z#after.bin",
                      "bad-crc.zip#good.bin",
                      "bad-crc.zip#after.bin",
                      "bomb.zip#small.bin",
                      "cut.zip#first.bin",
                      "loose.bin",
                      "nested.zip#inner.zip#deep.bin"};
    EXPECT_EQ(names, expected);
    // The five problems are the two flipped members, huge.bin, the cut member and the cut zip's
    // end-record warning; an encrypted member makes six.
    EXPECT_EQ(listing.problems.size(), canEncrypt ? 6u : 5u);
    // problems[] inserts an empty entry for an unknown key, so presence is checked with count
    // before any text is compared.
    std::map<std::string, std::string> problems(listing.problems.begin(), listing.problems.end());
    for (const char* flipped : {"/bad-crc.zip#flipped.bin", "/bad-crc.7z#flipped.bin"}) {
        EXPECT_EQ(problems.count(folder + flipped), 1u) << flipped;
        EXPECT_NE(problems[folder + flipped].find("damaged"), std::string::npos) << flipped;
    }
    EXPECT_EQ(problems[folder + "/bomb.zip#huge.bin"], "larger than 64 MiB, passed over");
    EXPECT_EQ(problems.count(folder + "/cut.zip#second.bin"), 1u) << "the cut-off member is named, once";
    EXPECT_EQ(problems[folder + "/cut.zip"], "no end record: members read one by one from the start")
        << "a zip without its end record is read with a warning";
    EXPECT_EQ(problems.count(folder + "/fake.zip"), 0u) << "a file that is not an archive is analysed as itself";
    if (canEncrypt) {
        EXPECT_EQ(problems[folder + "/locked.zip#secret.bin"], "encrypted");
    }
    EXPECT_EQ(problems.count(folder + "/nested.zip#inner.zip"), 0u) << "an archive inside is read one level down";
    EXPECT_EQ(problems.count(folder + "/empty.7z"), 0u);
}

// The report tool names what it could not read and still writes the rest.
TEST_F(Archives, TheReportToolNamesDamagedMembers) {
    TempDir dir;
    const std::string bomb = (dir.path() / "bomb.zip").string();
    ASSERT_TRUE(WriteArchive(bomb, "zip", {{"huge.bin", Bytes(kArchiveMemberLimit + 1, 0)}, {"ok.bin", Image(3, 5)}}));
    // The tool exits with 1 because one member could not be examined, yet it still prints the
    // ok.bin row. That row is named relative to the folder and shows a size of 131072, which is
    // 0x20000.
    const testing::ProcessResult listing = testing::RunProcess({TAVREL_REPORT_PATH, dir.path().string()});
    EXPECT_EQ(listing.exitCode, 1);
    // Standard error must hold exactly one line: the tool's name, the full member path and the
    // reason.
    EXPECT_EQ(listing.err, "tavrel-report: " + bomb + "#huge.bin: cannot examine: larger than 64 MiB, passed over\n");
    EXPECT_NE(listing.out.find("\nbomb.zip#ok.bin\tFile\t131072\tMD,No Header\t"), std::string::npos) << listing.out;
    // When given the archive itself instead of its folder, the row name starts with the archive's
    // full path.
    const testing::ProcessResult file = testing::RunProcess({TAVREL_REPORT_PATH, bomb});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_NE(file.out.find("\n" + bomb + "#ok.bin\tFile\t"), std::string::npos) << file.out;
}

// libarchive's member checks call crc32() by name: the program's own, ISA-L
// based one is what that name finds, and it answers as zlib's does.
TEST(ArchiveCrc32, TheProgramsCrc32TakesZlibsPlaceWithZlibsResults) {
    using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);
    // Loading zlib with RTLD_LOCAL keeps its symbols out of global lookup, while RTLD_DEFAULT
    // searches the program's own global scope.
    void* zlib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(zlib, nullptr) << ::dlerror();
    const auto zlibs = reinterpret_cast<Crc32>(::dlsym(zlib, "crc32"));
    const auto found = reinterpret_cast<Crc32>(::dlsym(RTLD_DEFAULT, "crc32"));
    ASSERT_NE(zlibs, nullptr);
    ASSERT_NE(found, nullptr);
    // If both addresses were equal, libarchive's calls would reach zlib's crc32 rather than the
    // program's.
    EXPECT_NE(found, zlibs) << "the name still finds zlib's crc32";

    // A null buffer answers 0 whatever the CRC so far (the start value).
    for (unsigned long start : {0ul, 1ul, 0xFFFFFFFFul, 0x123456789ul}) {
        EXPECT_EQ(found(start, nullptr, 0), zlibs(start, nullptr, 0)) << start;
        EXPECT_EQ(found(start, nullptr, 10), zlibs(start, nullptr, 10)) << start;
    }
    std::mt19937 random(13);
    // The 64 spare bytes keep every read in bounds: an offset of at most 63 plus a length of at
    // most 100000 fits in 100064 bytes.
    Bytes bytes(100000 + 64);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    for (int round = 0; round < 200; ++round) {
        const std::size_t offset = random() % 64;
        // The first 64 rounds use lengths 0 to 63 to cover short inputs, and later rounds use
        // random lengths up to 100000.
        const unsigned length = round < 64 ? static_cast<unsigned>(round) : static_cast<unsigned>(random() % 100001);
        // One round in three starts from 0, and the others use a random 32-bit value. When round %
        // 3 is 2, that value is ORed with 0xABCD00000000, adding high bits.
        const unsigned long start = round % 3 == 0 ? 0ul : random() | (round % 3 == 1 ? 0ul : 0xABCD00000000ul);
        EXPECT_EQ(found(start, bytes.data() + offset, length), zlibs(start, bytes.data() + offset, length))
            << "offset " << offset << ", length " << length << ", start " << start;
        // Chained in two parts as a reader calls it, block by block.
        const unsigned split = length / 3;
        EXPECT_EQ(found(found(0, bytes.data() + offset, split), bytes.data() + offset + split, length - split),
                  zlibs(0, bytes.data() + offset, length));
    }
    ::dlclose(zlib);
}

}  // namespace
}  // namespace tavrel
