// The report tool, end to end on real temporary folders, and its escaping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/report_writer.h"
#include "tests/archive_fixture.h"
#include "tests/process.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::ProcessResult;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Puts the tool's path first, since RunProcess hands argv[0] straight to execv, and allows 60
// seconds.
ProcessResult Report(std::vector<std::string> args) {
    args.insert(args.begin(), TAVREL_REPORT_PATH);
    return testing::RunProcess(args, 60);
}

// Splits on '\n' only, so a CSV row keeps its trailing '\r', which CsvAndJson relies on.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns the tab-separated field at index; the index must be below the line's field count.
std::string Field(const std::string& line, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = line.find('\t', start) + 1;
    return line.substr(start, line.find('\t', start) - start);
}

// Takes one field from each line except the first, which is the header row.
Lines Column(const Lines& lines, std::size_t index) {
    Lines values;
    for (std::size_t i = 1; i < lines.size(); ++i) values.push_back(Field(lines[i], index));
    return values;
}

TEST(ReportTool, ListsAFolderAsTheWindowDoes) {
    TempDir dir;
    const testing::Bytes image = testing::MakeRom(0x1000);
    // The dotted folder .hid and file .hidden.bin are expected not to appear in the listing below.
    dir.MakeFolder("sub");
    dir.MakeFolder(".hid");
    const std::string roFolder = dir.MakeFolder("rofold");
    // A read-only folder and a read-only file (0555, 0444) must still be listed.
    ASSERT_EQ(::chmod(roFolder.c_str(), 0555), 0);
    dir.Write(".hidden.bin", image);
    const std::string ro = dir.Write("ro.bin", image);
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    const std::string plain = dir.Write("plain.bin", image);
    // A tab in a name must come out escaped as a backslash and t, so the row still has 21 fields.
    dir.Write("tab\tname.bin", image);
    dir.Write("readme.txt", testing::Bytes(2000, 'x'));
    // The FIFO, the text file without a header, and the link to a missing target all produce no
    // row.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(plain.c_str(), (dir.path() / "link.bin").c_str()), 0);
    ASSERT_EQ(::symlink(roFolder.c_str(), (dir.path() / "linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", (dir.path() / "dangling").c_str()), 0);

    const ProcessResult r = Report({dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Lines lines = SplitLines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "FileName\tType\tFileSize\tFormat\tSEGA_ID\tCartnameJ\tCartnameE\tCopyright\tProduct\tCartCode\t"
              "SupDevice\tROMSize\tRAMSize\tSRAMInfo\tSRAMSize\tMODEMInfo\tMEMO\tCountry\tCheckSum\tCRC16\tCRC32");
    // The expected order is '..' first, then folders, then files, each group sorted by name; links
    // are listed as what they point to.
    EXPECT_EQ(Column(lines, 0), (Lines{"..", "linkdir", "rofold", "sub", "link.bin", "plain.bin", "ro.bin",
                                       "tab\\tname.bin"}));
    EXPECT_EQ(Column(lines, 1), (Lines{"Folder", "Folder", "Folder", "Folder", "File", "File", "File", "File"}));
    // Every row, the header included, has 21 fields and so 20 tabs.
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 20) << line;
    // Row 5 is link.bin (after header, '..', linkdir, rofold and sub), a link to plain.bin, a
    // 0x1000-byte image with no header prefix.
    EXPECT_EQ(Field(lines[5], 2), "4096");
    EXPECT_EQ(Field(lines[5], 3), "BIN,No Header");
}

TEST(ReportTool, FileArgumentsAndErrors) {
    TempDir dir;
    testing::HeaderFields fields;
    fields.systemType = "SEGA 32X";
    const std::string image = dir.Write("a.32x", testing::MakeRom(0x1000, fields));
    const std::string text = dir.Write("notes.txt", testing::Bytes(100, 'x'));
    const std::string missing = (dir.path() / "missing.bin").string();
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    // The image is given twice. The text file, the missing path and the FIFO add no rows, so two
    // rows follow the header and the exit code is 1.
    const ProcessResult r = Report({image, text, missing, fifo, image});
    EXPECT_EQ(r.exitCode, 1);
    const Lines lines = SplitLines(r.out);
    EXPECT_EQ(Column(lines, 0), (Lines{image, image}));
    // Field 4 is SEGA_ID, taken from the system type written into the header.
    EXPECT_EQ(Field(lines[1], 4), "SEGA 32X");
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(fifo), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(text + ": no cartridge header"), std::string::npos) << "a file without a header is told";
}

// What is no file is named for what it is by the header tools, and a DAT
// folder names every DAT it passes over: a FIFO, a link to a device, a link
// to nothing or one that loops (exit 1, the other DATs read); an SMDB list
// named .txt is read by its content, another .txt is no DAT.
TEST(ReportTool, WhatIsNoFileIsNamed) {
    TempDir dir;
    const std::string fifo = (dir.path() / "pipe.bin").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = dir.MakeFolder("folder.bin");
    const std::string out = (dir.path() / "out.bin").string();
    // Each case expects exactly one error line and that --fix-to created no output file.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--check", fifo}, fifo + ": a FIFO (named pipe), not an image file"},
        {{"--check", "/dev/null"}, "/dev/null: a character device, not an image file"},
        {{"--explain", fifo}, fifo + ": a FIFO (named pipe), not an image file"},
        {{"--fix-to", out, fifo}, fifo + ": a FIFO (named pipe), not an image file"},
        {{"--fix-to", out, "/dev/null"}, "/dev/null: a character device, not an image file"},
        {{"--fix-to", out, folder}, folder + ": a folder, not an image file"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Report(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_EQ(r.err, "tavrel-report: " + c.err + "\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }

    const testing::Bytes image = testing::MakeRom(0x1000, {}, 5);
    const std::string roms = dir.MakeFolder("roms");
    dir.Write("roms/g.bin", image);
    const std::string dats = dir.MakeFolder("dats");
    // An SMDB line whose 64-, 40- and 32-digit fields do not match the image, followed by the
    // image's real CRC-32 and its size.
    const std::string smdb = std::string(64, 'a') + "\tSet/Game (World).bin\t" + std::string(40, '1') + "\t" +
                             std::string(32, '2') + "\t" + testing::Crc32Hex(image) + "\t4096\n";
    dir.Write("dats/hashes.txt", testing::Bytes(smdb.begin(), smdb.end()));
    // readme.txt has no SMDB content and must not be named among the errors.
    dir.Write("dats/readme.txt", testing::Bytes(100, 'x'));
    ASSERT_EQ(::mkfifo((dats + "/fifo.dat").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", (dats + "/device.xml").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.dat", (dats + "/dangling.dat").c_str()), 0);
    // A link to itself, which the tool must report as a loop.
    ASSERT_EQ(::symlink("loop.dat", (dats + "/loop.dat").c_str()), 0);
    const ProcessResult r = Report({"--dat", dats, roms});
    EXPECT_EQ(r.exitCode, 1);
    // The four unreadable entries are reported in name order.
    EXPECT_EQ(r.err, "tavrel-report: DAT not read: " + dats + "/dangling.dat: a symbolic link to nothing\n"
                     "tavrel-report: DAT not read: " + dats + "/device.xml: a character device, not a DAT file\n"
                     "tavrel-report: DAT not read: " + dats + "/fifo.dat: a FIFO (named pipe), not a DAT file\n"
                     "tavrel-report: DAT not read: " + dats + "/loop.dat: a symbolic link that loops\n");
    // The SMDB list was read, by its content: the image is wrong in its
    // SHA-1, not unknown.
    EXPECT_NE(r.out.find("\tUnknown\n"), std::string::npos) << r.out;
    // With --missing, the set's game is listed by the game and member names taken from the path
    // 'Set/Game (World).bin', with its size.
    const ProcessResult have = Report({"--dat", dats, "--missing", roms});
    EXPECT_NE(have.out.find("\tGame (World)\tGame (World).bin\t4096\t"), std::string::npos) << have.out;
}

TEST(ReportTool, UsageHelpAndVersion) {
    // Exit code 2 for usage errors: no arguments, an unknown format, an option missing its value,
    // an unknown option, and --jobs values that are zero, not a number, empty, 257, or with
    // trailing text.
    EXPECT_EQ(Report({}).exitCode, 2);
    EXPECT_EQ(Report({"--format", "xml", "/"}).exitCode, 2);
    EXPECT_EQ(Report({"--format"}).exitCode, 2);
    EXPECT_EQ(Report({"--bogus", "/"}).exitCode, 2);
    for (const char* jobs : {"0", "x", "", "257", "2x"}) EXPECT_EQ(Report({"--jobs", jobs, "/"}).exitCode, 2) << jobs;
    const ProcessResult help = Report({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: tavrel-report"), std::string::npos);
    const ProcessResult version = Report({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tavrel-report 1.0.0.1\n");
}

TEST(ReportTool, DiagnosticsGoToStandardErrorOnlyWhenAsked) {
    TempDir dir;
    const std::string image = dir.Write("a.bin", testing::MakeRom(0x1000));
    const ProcessResult quiet = Report({image});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out.find("ROMSize  :"), std::string::npos);
    const ProcessResult loud = Report({"--diagnostics", image});
    // A diagnostic line starts with the path of the file it is about, and the flag leaves standard
    // output unchanged.
    EXPECT_EQ(loud.err, image + ": ROMSize  : 4096 Bytes\n") << "a line names the file it is about";
    EXPECT_EQ(loud.out, quiet.out);
    // In a listing, with several workers, and for an archive's member too.
    ASSERT_TRUE(testing::WriteArchive((dir.path() / "set.zip").string(), "zip", {{"in.bin", testing::MakeRom(0x2000)}}));
    const ProcessResult listing = Report({"--diagnostics", "--jobs", "2", dir.path().string()});
    // An archive member is named archive#member, and the lines come in listing order even with two
    // workers.
    EXPECT_EQ(listing.err, dir.path().string() + "/a.bin: ROMSize  : 4096 Bytes\n" + dir.path().string() +
                               "/set.zip#in.bin: ROMSize  : 8192 Bytes\n");
}

// The report tool as a newcomer meets it: a relative folder lists as the
// window lists it, several PATHs name their rows by the PATH as given, and
// --dat takes a folder of DATs or says that a file is not one.
TEST(ReportTool, PathsAndDatsAsGiven) {
    TempDir dir;
    dir.MakeFolder("roms");
    dir.MakeFolder("more");
    const testing::Bytes image = testing::MakeRom(0x1000);
    dir.Write("roms/a.bin", image);
    dir.Write("more/a.bin", testing::MakeRom(0x2000));
    const std::string here = dir.path().string();
    const auto names = [](const std::string& out) {
        Lines found;
        for (const std::string& line : SplitLines(out)) found.push_back(line.substr(0, line.find('\t')));
        return found;
    };
    // env -C runs the tool inside the temporary folder, so 'roms' is a relative path; one folder
    // lists bare names under '..'.
    const ProcessResult relative = testing::RunProcess({"/usr/bin/env", "-C", here, TAVREL_REPORT_PATH, "roms"});
    EXPECT_EQ(names(relative.out), (Lines{"FileName", "..", "a.bin"})) << relative.err;
    // With two PATHs, each row is prefixed by its PATH as given, and the trailing slash of 'more/'
    // is not doubled.
    const ProcessResult two = testing::RunProcess({"/usr/bin/env", "-C", here, TAVREL_REPORT_PATH, "roms", "more/"});
    EXPECT_EQ(names(two.out), (Lines{"FileName", "..", "roms/a.bin", "..", "more/a.bin"}));
    // The recursive listing has no '..' rows.
    const ProcessResult tree = testing::RunProcess({"/usr/bin/env", "-C", here, TAVREL_REPORT_PATH, "-r", "roms", "more"});
    EXPECT_EQ(names(tree.out), (Lines{"FileName", "roms/a.bin", "more/a.bin"}));

    // A folder of DATs: both loaded, in name order; a file that is no DAT
    // is named as such.
    dir.MakeFolder("dats");
    // Builds a one-game DAT in the parenthesized text form, holding the image's size and its
    // upper-case CRC-32.
    const auto datFor = [](const std::string& game, const testing::Bytes& bytes) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", testing::Crc32Of(bytes));
        return "game ( name \"" + game + "\" rom ( name x size " + std::to_string(bytes.size()) + " crc " + crc + " ) )\n";
    };
    const auto write = [&](const std::string& name, const std::string& text) {
        dir.Write(name, testing::Bytes(text.begin(), text.end()));
    };
    write("dats/one.dat", datFor("Roms A", image));
    // An XML DAT for another game, which is loaded but matches nothing.
    write("dats/two.xml", "<datafile><game name=\"Other\"><rom name=\"o\" size=\"4\" crc=\"12345678\"/></game></datafile>");
    write("dats/notes.txt", "not read");
    // readme.dat sits outside dats, so only the --dat that names it directly reads it.
    write("readme.dat", "These DATs come from a preservation group.\n");
    const ProcessResult dats = Report({"--dat", here + "/dats", here + "/roms/a.bin"});
    EXPECT_EQ(dats.exitCode, 0) << dats.err;
    EXPECT_NE(dats.out.find("\tOk(Roms A)\n"), std::string::npos) << dats.out;
    const ProcessResult notDat = Report({"--dat", here + "/readme.dat", here + "/roms/a.bin"});
    // A named file that is no DAT is a usage error: exit code 2 and nothing on standard output.
    EXPECT_EQ(notDat.exitCode, 2);
    EXPECT_EQ(notDat.err, "tavrel-report: DAT not read: " + here + "/readme.dat: not a DAT file\n");
    EXPECT_EQ(notDat.out, "");
}

// Any number of workers writes the same report, diagnostics included.
TEST(ReportTool, JobsChangeNothingButSpeed) {
    TempDir dir;
    // 24 images of 0x8000 bytes spread over all six layouts, four in each.
    for (int i = 0; i < 24; ++i) {
        dir.Write("g" + std::to_string(100 + i) + ".bin",
                  testing::EncodeLayout(testing::MakeRom(0x8000, {}, static_cast<std::uint32_t>(i + 7)), 1 + i % 6));
    }
    // Damaged archives: each member's problem and lines stay in the place
    // of its row, whatever thread read it.
    const testing::Bytes image = testing::MakeRom(0x8000, {}, 99);
    // Two archives of eight identical stored members each, in which two members are then damaged.
    for (const char* kind : {"zip-store", "7z-store"}) {
        std::vector<testing::ArchiveMember> members;
        for (int i = 0; i < 8; ++i) members.push_back({"m" + std::to_string(i) + ".bin", image});
        const std::string path = (dir.path() / (std::string("damaged-") + kind)).string();
        ASSERT_TRUE(testing::WriteArchive(path, kind, members));
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const char* damaged : {"m2.bin", "m5.bin"}) {
            // Stored data lie after their names in a zip; in a 7z, in order past 32 bytes.
            const std::size_t at = kind[0] == 'z' ? all.find(damaged) + 6 + 0x300
                                                  : 32 + (damaged[1] - '0') * image.size() + 0x300;
            file.seekp(static_cast<std::streamoff>(at));
            // One changed byte inside the stored data, which the tool then reports as 'cannot
            // examine'.
            file.put('\x5A');
        }
    }
    const ProcessResult one = Report({"--jobs", "1", "--diagnostics", dir.path().string()});
    ASSERT_EQ(one.exitCode, 1) << one.err;
    // The rows are the header, '..', 24 images and 12 members: six sound members from each
    // archive, since the damaged ones add no row.
    EXPECT_EQ(SplitLines(one.out).size(), 1u + 1u + 24u + 12u);
    // Diagnostics keep member order within one archive.
    EXPECT_LT(one.err.find("damaged-7z-store#m2.bin: cannot examine"), one.err.find("damaged-7z-store#m5.bin: cannot examine"));
    // --jobs=2 is repeated to catch orderings that change from one run to the next.
    for (const char* jobs : {"--jobs=2", "--jobs=5", "--jobs=2", "--jobs=3", "--jobs=2"}) {
        const ProcessResult many = Report({jobs, "--diagnostics", dir.path().string()});
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
    }
}

// A recursive report lists every folder below, rows named by their path
// below the top; a folder reached again through a link is listed once.
TEST(ReportTool, RecursiveReport) {
    TempDir dir;
    dir.Write("a.bin", testing::MakeRom(0x1000));
    dir.MakeFolder("sub");
    dir.Write("sub/b.bin", testing::MakeRom(0x1000));
    dir.Write("sub/notes.txt", testing::Bytes(100, 'n'));
    dir.MakeFolder("sub/deeper");
    ASSERT_TRUE(testing::WriteArchive((dir.path() / "sub/deeper/c.zip").string(), "zip", {{"d.bin", testing::MakeRom(0x1000)}}));
    dir.MakeFolder("empty");
    // zlink reaches sub a second time and loop reaches deeper again; neither adds rows.
    ASSERT_EQ(::symlink("sub", (dir.path() / "zlink").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir.path() / "sub/deeper/loop").c_str()), 0);
    const ProcessResult result = Report({"--recursive", dir.path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Lines names;
    for (const std::string& line : SplitLines(result.out)) names.push_back(line.substr(0, line.find('\t')));
    // The empty folder and notes.txt add no rows.
    EXPECT_EQ(names, (Lines{"FileName", "a.bin", "sub/b.bin", "sub/deeper/c.zip#d.bin"}));
}

// Depth is bounded by nothing but memory: an image 3,000 folders down (a
// path far past PATH_MAX) is listed, through folders each opened from its
// parent, and a folder link up the tree is not followed twice.
TEST(ReportTool, RecursiveReportGoesAnyDepth) {
    TempDir dir;
    dir.Write("top.bin", testing::MakeRom(0x1000));
    const int kDepth = 3000;
    // Each level is made and entered through a descriptor with mkdirat and openat, so no call is
    // ever given a path longer than one name.
    int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    std::string relative;
    for (int i = 0; i < kDepth; ++i) {
        // At step 1500 the folder is named 'middle', and an 'up' link to the folder above is made
        // beside it.
        const std::string name = i == 1500 ? "middle" : "d";
        ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0) << i;
        if (i == 1500) {
            ASSERT_EQ(::symlinkat("..", folder, "up"), 0);
        }
        const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = below;
        ASSERT_GE(folder, 0);
        relative += name + "/";
    }
    const testing::Bytes image = testing::MakeRom(0x1000);
    const int file = ::openat(folder, "deep.bin", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    ::close(file);
    ::close(folder);
    const ProcessResult result = Report({"--recursive", dir.path().string()});
    // rm walks any depth; the test folder's own removal does not.
    testing::RunProcess({"/bin/rm", "-rf", (dir.path() / "d").string()}, 120);
    EXPECT_EQ(result.exitCode, 0) << result.err.substr(0, 500);
    Lines names;
    for (const std::string& line : SplitLines(result.out)) names.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(names, (Lines{"FileName", "top.bin", relative + "deep.bin"}));
}

TEST(ReportTool, CsvAndJson) {
    TempDir dir;
    testing::HeaderFields fields;
    fields.overseasTitle = "SAY \"HI\", ALL";
    const std::string image = dir.Write("a,b.bin", testing::MakeRom(0x1000, fields));
    const ProcessResult csv = Report({"--format", "csv", image});
    ASSERT_EQ(csv.exitCode, 0);
    const Lines lines = SplitLines(csv.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 14), "FileName,Type,");
    // CSV rows end in CRLF, and SplitLines leaves the '\r' in place.
    EXPECT_EQ(lines[0].back(), '\r');
    // The comma in the file name forces FileName into quotes.
    EXPECT_EQ(lines[1].substr(0, image.size() + 2), "\"" + image + "\"");
    // Quotes inside a quoted field are doubled.
    EXPECT_NE(lines[1].find(",\"SAY \"\"HI\"\", ALL\","), std::string::npos) << lines[1];

    const ProcessResult json = Report({"--format=json", image});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_NE(json.out.find("\"FileName\":\"" + image + "\",\"Type\":\"File\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"CartnameE\":\"SAY \\\"HI\\\", ALL\""), std::string::npos) << json.out;
    // The array closes on its own line after the last object.
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");

    // An empty file has no header, so the report is an empty JSON array.
    const ProcessResult none = Report({"--format", "json", dir.Write("x.txt", {})});
    EXPECT_EQ(none.out, "[]\n");
}

TEST(ReportEscaping, Tables) {
    const std::pair<std::string, std::string> tsv[] = {
        {"plain", "plain"}, {"a\tb", "a\\tb"}, {"a\nb", "a\\nb"}, {"a\\b", "a\\\\b"},
        {"a\rb", "a\\rb"},  {"\x01\x7f", "\\x01\\x7f"},
    };
    // TSV escapes tab, newline, CR and backslash with a backslash, and other control bytes, 0x7F
    // included, as \xNN.
    for (const auto& [in, out] : tsv) EXPECT_EQ(EscapeTsv(in), out);
    const std::pair<std::string, std::string> csv[] = {
        {"plain", "plain"}, {"a,b", "\"a,b\""}, {"say \"x\"", "\"say \"\"x\"\"\""}, {"a\nb", "\"a\nb\""}, {"", ""},
    };
    // Fields with a comma, quote or newline are quoted, with quotes doubled; plain and empty
    // fields stay bare.
    for (const auto& [in, out] : csv) EXPECT_EQ(QuoteCsv(in), out);
    const std::pair<std::string, std::string> json[] = {
        {"plain", "plain"},
        {"q\"b\\", "q\\\"b\\\\"},
        {"a\tb\n", "a\\tb\\n"},
        {"\x01", "\\u0001"},
        {"\xe3\x82\xbb", "\xe3\x82\xbb"},   // valid UTF-8 stays
        {"n\xff\xe3\x82", "n\\udcff\\udce3\\udc82"},  // stray bytes keep their values
    };
    for (const auto& [in, out] : json) EXPECT_EQ(EscapeJson(in), out);
}

}  // namespace
}  // namespace tavrel
