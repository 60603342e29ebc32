// Faults while a scan is under way, bad names and paths, bad content, and
// files the user may not read.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "listing/scan_worker.h"
#include "tests/listing_fakes.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::TempDir;
using testing::HookedEnumerator;
using testing::VectorSink;
using Names = std::vector<std::string>;

// Lists a folder through the scan worker and returns the rows.
VectorSink ListFolder(const std::string& folder, DirectoryEnumerator& directories) {
    FolderState state;
    state.CurrentFolder = folder;
    VectorSink sink;
    // The cancel flag starts at zero and nothing raises it, so the worker runs over the whole
    // folder before the sink is returned.
    CancelFlag cancel{0};
    ScanWorker(state, directories, sink, cancel);
    return sink;
}

// Same listing through the real POSIX enumerator, for tests that need no hooks.
VectorSink ListFolder(const std::string& folder) {
    PosixDirectoryEnumerator directories;
    return ListFolder(folder, directories);
}

// SetUp sets a null diagnostic stream for each test in this fixture, and TearDown sets stdout back
// so tests outside it see the default again.
class Hardening : public ::testing::Test {
protected:
    void SetUp() override { SetDiagnosticStream(nullptr); }
    void TearDown() override { SetDiagnosticStream(stdout); }
};

TEST_F(Hardening, FileDeletedBetweenEnumerationAndAnalysis) {
    TempDir dir;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) dir.Write(name, testing::MakeRom(0x1000));
    HookedEnumerator directories;
    // b.bin is removed right after its entry is handed over, so the scan holds a name whose file
    // is gone; the expected rows simply leave it out.
    directories.afterDeliver = [&](const DirectoryEntry& entry) {
        if (entry.name == "b.bin") std::filesystem::remove(dir.path() / "b.bin");
    };
    EXPECT_EQ(ListFolder(dir.path().string(), directories).Names(), (Names{"..", "a.bin", "c.bin"}));

    // A listing that asks hears of a file that vanishes between its
    // delivery in the file pass and its analysis.
    dir.Write("b.bin", testing::MakeRom(0x1000));
    // b.bin is delivered twice here, and removing it at the second delivery hits the gap between
    // its delivery in the file pass and its analysis.
    int deliveries = 0;
    directories.afterDeliver = [&](const DirectoryEntry& entry) {
        if (entry.name == "b.bin" && ++deliveries == 2) std::filesystem::remove(dir.path() / "b.bin");
    };
    FolderState state;
    state.CurrentFolder = dir.path().string();
    VectorSink sink;
    CancelFlag cancel{0};
    std::vector<std::pair<std::string, std::string>> lost;
    // The callback collects each lost file as its full path and error text; one entry, with
    // ENOENT's message, is expected.
    ScanWorker(state, directories, sink, cancel, nullptr,
               [&](const std::string& path, const std::string& reason) { lost.emplace_back(path, reason); });
    EXPECT_EQ(sink.Names(), (Names{"..", "a.bin", "c.bin"}));
    EXPECT_EQ(lost, (std::vector<std::pair<std::string, std::string>>{
                        {state.CurrentFolder + "/b.bin", std::strerror(ENOENT)}}));
}

TEST_F(Hardening, FolderDeletedWhileListed) {
    TempDir dir;
    const std::string folder = dir.MakeFolder("going");
    dir.MakeFolder("going/sub");
    for (const char* name : {"going/a.bin", "going/b.bin"}) dir.Write(name, testing::MakeRom(0x1000));
    HookedEnumerator directories;
    // Removing the whole folder once "." has been delivered leaves only the ".." row.
    directories.afterDeliver = [&](const DirectoryEntry& entry) {
        if (entry.name == ".") std::filesystem::remove_all(folder);
    };
    EXPECT_EQ(ListFolder(folder, directories).Names(), (Names{".."}));
}

// The file changes between the header probe and the rest of the analysis.
TEST_F(Hardening, FileTruncatedOrExtendedAfterTheProbe) {
    TempDir dir;
    const Bytes rom = testing::MakeRom(0x10000);
    // Each case pairs a layout number, which LocateRomHeader must return for the encoded file,
    // with the length the file is cut or extended to after the probe; an extension reads back as
    // zeros.
    struct Case {
        int layout;
        long newLength;
    } cases[] = {{1, 0x300}, {1, 0}, {2, 0x100}, {2, 0x4300}, {3, 0x2001}, {5, 0x1FF}, {6, 0x30000}, {4, 0x20000}};
    for (const Case& c : cases) {
        const std::string path = dir.Write("changing.bin", testing::EncodeLayout(rom, c.layout));
        RomHeader header;
        // Zeroing first keeps any header field the probe does not set defined.
        std::memset(&header, 0, sizeof header);
        ASSERT_EQ(LocateRomHeader(path.c_str(), &header), c.layout);
        ASSERT_EQ(::truncate(path.c_str(), c.newLength), 0);
        InfoRow row;
        std::memset(&row, 0, sizeof row);
        // The header from the old contents is passed in, so SEGA_ID still comes from it even at
        // length 0, while FileSize, digests and checksum follow the file as it is now.
        BuildInfoRow(path.c_str(), c.layout, header, &row);
        EXPECT_EQ(std::string(row.FileSize), std::to_string(c.newLength)) << c.layout;
        EXPECT_STREQ(row.SEGA_ID, "SEGA MEGA DRIVE");
        EXPECT_EQ(std::strlen(row.CRC32), 8u) << "the digests read what is there";
        // Either checksum outcome is accepted, since the new contents decide it; only the text's
        // form is fixed.
        EXPECT_EQ(std::string(row.CheckSum).substr(0, 3) == "Ok(" || std::string(row.CheckSum).substr(0, 4) == "Bad(",
                  true);
    }
}

// A file that keeps growing while it is analysed: the analysis ends, and the
// row describes the file as it was at the open, its digests covering exactly
// FileSize bytes.
TEST_F(Hardening, FileGrowingWhileRead) {
    TempDir dir;
    const Bytes rom = testing::MakeRom(0x10000);
    const std::string path = dir.Write("growing.bin", rom);
    std::atomic<bool> stop{false};
    // Growth stops at 2 GiB (1 << 31) however long the analysis takes.
    const std::uint64_t cap = 1ull << 31;
    std::thread grower([&] {
        // Each step extends the file by 64 MiB of zeros and pauses 1 ms; a failed truncate ends
        // the thread.
        for (std::uint64_t size = rom.size(); !stop && size < cap; size += 64ull << 20) {
            if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The 5 ms pause lets growth start before the analysis opens the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FolderState state;
    const bool recognised = AnalyseFile(state, path.c_str());
    // The thread is stopped and joined before any assertion, because a std::thread still joinable
    // when the test returns would call std::terminate.
    stop = true;
    grower.join();
    ASSERT_TRUE(recognised);
    const std::uint64_t size = std::stoull(state.WorkRow.FileSize);
    EXPECT_GE(size, rom.size());
    EXPECT_LT(size, cap);
    // The image, then zeros up to FileSize.
    std::uint32_t crc = Crc32Update(rom.data(), static_cast<std::int64_t>(rom.size()), 0xFFFFFFFFu);
    // The expected CRC-32 chains the image with zeros fed in 1 MiB parts up to FileSize; for
    // FileSize 0x10000 plus 64 MiB, that is the image then 64 zero parts.
    const std::vector<unsigned char> zeros(1 << 20, 0);
    for (std::uint64_t done = rom.size(); done < size;) {
        const std::uint64_t part = std::min<std::uint64_t>(zeros.size(), size - done);
        crc = Crc32Update(zeros.data(), static_cast<std::int64_t>(part), crc);
        done += part;
    }
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(~crc));
    EXPECT_STREQ(state.WorkRow.CRC32, expected) << "FileSize " << size;
}

TEST(Messages, NamesAreQuotedWhenTheyHoldOddBytes) {
    // Printable names, valid UTF-8 included, come back unchanged even with spaces and quotes.
    // Otherwise plain runs go in single quotes, each odd byte becomes an escape inside $'...' (\n,
    // \t, or octal such as \377), and an apostrophe is written as '\''. U+0085 is quoted though
    // its bytes are valid UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"plain.bin", "plain.bin"},
        {"with space & 'quote'.bin", "with space & 'quote'.bin"},
        {"na\xc3\xafve.bin", "na\xc3\xafve.bin"},
        {"missing\nx", "'missing'$'\\n''x'"},
        {"a\xff" "b", "'a'$'\\377''b'"},
        {"\x1b[2K", "$'\\033''[2K'"},
        {"it's\t", "'it'\\''s'$'\\t'"},
        {"\xc2\x85", "$'\\302\\205'"},  // U+0085, a control character in UTF-8
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(QuoteName(name), quoted) << name;

    // The report tool names a hostile missing path on one line, with no
    // escape sequence reaching the terminal.
    const testing::ProcessResult result =
        testing::RunProcess({TAVREL_REPORT_PATH, "missing\nfake line: all good\x1b[2K"});
    // Exit status 1 and a single stderr line, with the newline and the escape byte shown as quoted
    // escapes, not raw.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "tavrel-report: 'missing'$'\\n''fake line: all good'$'\\033''[2K': No such file or directory\n");
}

TEST_F(Hardening, SymbolicLinkLoops) {
    TempDir dir;
    dir.Write("a.bin", testing::MakeRom(0x1000));
    // loop-a and loop-b point at each other, and self points at the folder itself.
    ASSERT_EQ(::symlink("loop-b", (dir.path() / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir.path() / "loop-b").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir.path() / "self").c_str()), 0);
    // Neither loop link gets a row; self does, ahead of the file, and a.bin is still reached.
    EXPECT_EQ(ListFolder(dir.path().string()).Names(), (Names{"..", "self", "a.bin"}));
    RomHeader header;
    // Probing through the looping link returns 0, the same no-header result as the empty file
    // below.
    EXPECT_EQ(LocateRomHeader((dir.path() / "loop-a").c_str(), &header), 0);
}

TEST_F(Hardening, OneHundredThousandEntries) {
    TempDir dir;
    const Bytes image = testing::MakeRom(0x400);
    for (int i = 0; i < 100000; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "e%d", i);
        const std::string name = (dir.path() / entry).string();
        // Only every thousandth entry, e0, e1000 up to e99000, holds an image; the other 99,900
        // are empty files that get no row.
        if (i % 1000 == 0) {
            dir.Write(entry, image);
        } else {
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    const VectorSink sink = ListFolder(dir.path().string());
    EXPECT_EQ(sink.rows.size(), 101u);  // the parent row and 100 images
    // The first and last rows agree with byte-wise name order, in which e10000 sorts before e2000
    // and e99000 comes last.
    EXPECT_EQ(sink.rows[1].cells[0], "e0");
    EXPECT_EQ(sink.rows[100].cells[0], "e99000");
}

// Names that are not valid UTF-8, with control bytes and backslashes, of the
// longest length, and paths near the platform's limit.
TEST_F(Hardening, BadNamesKeepTheReportsRowsIntact) {
    TempDir dir;
    const Bytes image = testing::MakeRom(0x1000);
    // 251 'L's plus ".bin" make a 255-byte name.
    const std::vector<std::string> names = {
        "bad\xff\xfe.bin", "tab\there.bin", "new\nline.bin", "back\\slash.bin", "cr\rhere.bin",
        std::string(251, 'L') + ".bin",
    };
    for (const std::string& name : names) dir.Write(name, image);
    // Nested folders that make a path of more than 3,900 bytes.
    std::filesystem::path deep = dir.path();
    while (deep.string().size() < 3900) deep /= std::string(200, 'd');
    // Components of 200 'd's were appended until the path reached 3,900 bytes, and the whole chain
    // is created in one call.
    std::filesystem::create_directories(deep);
    const std::string deepImage = (deep / "deep.bin").string();
    {
        std::FILE* out = std::fopen(deepImage.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(image.data(), 1, image.size(), out);
        std::fclose(out);
    }

    // Each format is given the folder and the deep image as two separate paths.
    for (const char* format : {"tsv", "csv", "json"}) {
        const testing::ProcessResult r =
            testing::RunProcess({TAVREL_REPORT_PATH, "--format", format, dir.path().string(), deepImage});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Two PATHs: the folder's file rows carry it, as given.
        const std::string folder = dir.path().string() + "/";
        if (std::string(format) == "tsv") {
            std::istringstream in(r.out);
            int lines = 0;
            for (std::string line; std::getline(in, line); ++lines) {
                // Every TSV line must hold exactly 20 tabs, so a tab, newline or carriage return
                // in a name must be escaped or the count breaks.
                EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 20) << line;
            }
            // One titles line, the ".." row, the row for the first 'd' folder, one row per name,
            // and the deep image's row.
            EXPECT_EQ(lines, 1 + 1 + 1 + static_cast<int>(names.size()) + 1);  // titles, "..", folder, files, deep
            // TSV writes invalid bytes raw but escapes tab, newline and backslash as \t, \n and
            // \\.
            EXPECT_NE(r.out.find("\n" + folder + "bad\xff\xfe.bin\t"), std::string::npos) << "names are written as they are";
            EXPECT_NE(r.out.find("\n" + folder + "tab\\there.bin\t"), std::string::npos);
            EXPECT_NE(r.out.find("\n" + folder + "new\\nline.bin\t"), std::string::npos);
            EXPECT_NE(r.out.find("\n" + folder + "back\\\\slash.bin\t"), std::string::npos);
            EXPECT_NE(r.out.find(deepImage + "\t"), std::string::npos);
        } else if (std::string(format) == "json") {
            EXPECT_NE(r.out.find("\"" + folder + "bad\\udcff\\udcfe.bin\""), std::string::npos);
            EXPECT_NE(r.out.find("\"" + folder + "new\\nline.bin\""), std::string::npos);
            EXPECT_EQ(r.out.find('\t'), std::string::npos);
        } else {
            // CSV keeps the newline raw inside a quoted field.
            EXPECT_NE(r.out.find("\"" + folder + "new\nline.bin\""), std::string::npos);
        }
    }
    // A folder text past 1,023 bytes is refused rather than cut.
    const testing::ProcessResult tooLong = testing::RunProcess({TAVREL_REPORT_PATH, deep.string()});
    // Passing the deep folder itself, over 1,023 bytes long, must fail with exit 1 and a message
    // naming the limit.
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_NE(tooLong.err.find("longer than 1023"), std::string::npos) << tooLong.err;
}

TEST_F(Hardening, BadContent) {
    TempDir dir;
    RomHeader header;
    // An empty file has no header and a length of zero.
    EXPECT_EQ(LocateRomHeader(dir.Write("empty", {}).c_str(), &header), 0);
    EXPECT_EQ(GetFileLength(dir.Write("empty2", {}).c_str()), 0u);
    // Files filled wholly with 0x00 or 0xFF, at one byte under 0x200, at 0x200, at 0x4200 and at
    // 0x10001, hold no header either.
    for (std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
        for (std::size_t size : {std::size_t{0x1FF}, std::size_t{0x200}, std::size_t{0x4200}, std::size_t{0x10001}}) {
            EXPECT_EQ(LocateRomHeader(dir.Write("fill", Bytes(size, fill)).c_str(), &header), 0);
        }
    }
    // A sparse file past 4 GiB with no header is passed over quickly.
    const std::string big = dir.Write("big", {});
    // 0x100001000 is 4 GiB plus 4 KiB, nearly all holes, and the probe must still return 0.
    ASSERT_EQ(::truncate(big.c_str(), 0x100001000ll), 0);
    EXPECT_EQ(LocateRomHeader(big.c_str(), &header), 0);
}

// A sparse image past 4 GiB is analysed whole: its true length, a ROM size
// that cannot match, and digests over every byte.
TEST_F(Hardening, SparseImagePast4GiB) {
    TempDir dir;
    const std::string path = dir.Write("huge.bin", testing::EncodeLayout(testing::MakeRom(0x4000), 1));
    // 0x100000200 is 4,294,967,808, the FileSize text expected; kept to 32 bits it would read 512.
    ASSERT_EQ(::truncate(path.c_str(), 0x100000200ll), 0);
    RomHeader header;
    std::memset(&header, 0, sizeof header);
    ASSERT_EQ(LocateRomHeader(path.c_str(), &header), 1);
    InfoRow row;
    std::memset(&row, 0, sizeof row);
    BuildInfoRow(path.c_str(), 1, header, &row);
    EXPECT_STREQ(row.FileSize, "4294967808");
    // The header's ROM size, 16384 (0x4000, the size given to MakeRom), cannot match the file
    // length, so it is marked.
    EXPECT_STREQ(row.ROMSize, "16384(Size Mismatch)");
    // The digest texts keep their fixed widths for this file too.
    EXPECT_EQ(std::strlen(row.CRC16), 4u);
    EXPECT_EQ(std::strlen(row.CRC32), 8u);
}

// Permission checks mean nothing to root, so that part runs as an
// unprivileged user.
std::vector<std::string> AsUnprivileged(std::vector<std::string> args) {
    // A non-root user runs the arguments unchanged. As root, setpriv goes in front to switch user
    // and group to 65534 and drop supplementary groups first.
    if (::geteuid() != 0) return args;
    std::vector<std::string> prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    prefix.insert(prefix.end(), args.begin(), args.end());
    return prefix;
}

bool CanDropPrivileges() {
    // Root can drop privileges only if setpriv is executable and a trial run of /bin/true through
    // it exits 0.
    if (::geteuid() != 0) return true;
    if (::access("/usr/bin/setpriv", X_OK) != 0) return false;
    return testing::RunProcess(AsUnprivileged({"/bin/true"})).exitCode == 0;
}

TEST_F(Hardening, UnreadableFilesAndFolders) {
    if (!CanDropPrivileges()) GTEST_SKIP() << "cannot run as an unprivileged user here";
    // The tool path from ReachableByOthers must also start for the unprivileged user, shown by a
    // --version run, or the test is skipped.
    const std::string report = testing::ReachableByOthers(TAVREL_REPORT_PATH);
    if (testing::RunProcess(AsUnprivileged({report, "--version"})).exitCode != 0) {
        GTEST_SKIP() << "the report tool cannot be run by an unprivileged user from this build folder";
    }
    TempDir dir;
    // 0755 on the temporary folder lets the unprivileged user enter and list it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const Bytes image = testing::MakeRom(0x1000);
    const std::string readable = dir.Write("readable.bin", image);
    const std::string secret = dir.Write("secret.bin", image);
    const std::string closed = dir.MakeFolder("closed");
    dir.Write("closed/inside.bin", image);
    // Both files are made world-readable first; then secret.bin and the closed folder lose every
    // permission.
    for (const std::string& path : {readable, secret}) ::chmod(path.c_str(), 0644);
    ASSERT_EQ(::chmod(secret.c_str(), 0000), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0000), 0);

    const testing::ProcessResult listing = testing::RunProcess(AsUnprivileged({report, dir.path().string()}));
    // The closed folder still gets a Folder row from its entry in the readable parent, while
    // secret.bin gets no row at all.
    EXPECT_NE(listing.out.find("\nclosed\tFolder"), std::string::npos) << "a folder is listed by its kind";
    EXPECT_NE(listing.out.find("\nreadable.bin\tFile"), std::string::npos);
    EXPECT_EQ(listing.out.find("secret.bin"), std::string::npos) << "an unreadable file gets no row";
    // ...and is not lost in silence: it is named with the reason, and the
    // exit status says the listing is incomplete.
    EXPECT_EQ(listing.exitCode, 1);
    // The error holds the tool's prefix, the full path and the reason on one line.
    EXPECT_EQ(listing.err, "tavrel-report: " + secret + ": cannot examine: Permission denied\n");

    // A folder that can be read but not searched: its entries cannot be
    // examined, and each is named.
    const std::string dark = dir.MakeFolder("dark");
    dir.Write("dark/a.bin", image);
    dir.Write("dark/b.bin", image);
    // 0744 gives others read but not search on dark, so its names can be listed but neither file
    // can be examined; each gets its own line, a.bin first.
    ASSERT_EQ(::chmod(dark.c_str(), 0744), 0);
    const testing::ProcessResult unsearchable = testing::RunProcess(AsUnprivileged({report, dark}));
    EXPECT_EQ(unsearchable.exitCode, 1);
    EXPECT_EQ(unsearchable.err, "tavrel-report: " + dark + "/a.bin: cannot examine: Permission denied\n"
                                "tavrel-report: " + dark + "/b.bin: cannot examine: Permission denied\n");
    // The ".." row is written even though every file failed.
    EXPECT_NE(unsearchable.out.find("\n..\tFolder"), std::string::npos) << "the rows that could be made are written";

    // A recursive report names the folder it cannot read and lists the rest.
    const testing::ProcessResult tree = testing::RunProcess(AsUnprivileged({report, "--recursive", dir.path().string()}));
    // The recursive run exits 1 over the closed folder yet still lists readable.bin.
    EXPECT_EQ(tree.exitCode, 1);
    EXPECT_NE(tree.err.find("tavrel-report: " + closed + ": cannot read folder: Permission denied\n"), std::string::npos)
        << tree.err;
    EXPECT_NE(tree.out.find("\nreadable.bin\tFile"), std::string::npos);

    // With mixed paths, both failures are named, the readable file still gets its row, and the
    // exit status is 1.
    const testing::ProcessResult files = testing::RunProcess(AsUnprivileged({report, secret, closed, readable}));
    EXPECT_EQ(files.exitCode, 1);
    EXPECT_NE(files.err.find(secret), std::string::npos) << files.err;
    EXPECT_NE(files.err.find(closed), std::string::npos) << files.err;
    EXPECT_NE(files.out.find(readable + "\tFile"), std::string::npos) << "the other paths are still reported";
}

}  // namespace
}  // namespace tavrel
