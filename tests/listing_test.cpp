/*
 * Exercises folder listing end to end. ScanWorker is fed by the in-memory enumeration, whose
 * attribute words and hooks decide what is listed and exactly when a stop is asked for; dropped
 * files, the navigator's gestures, the real POSIX enumeration and window-argument parsing are
 * tested as well. The Listing fixture writes real image files, so analysis reads real bytes, while
 * the fake table chooses which entries a scan sees and with what word. Navigation runs a table of
 * cases through FolderNavigator with a scan callback that only records the requested folder.
 * PooledListing compares the rows and captured diagnostic text of a one-worker listing with those
 * of several workers, both whole and stopped.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/diagnostics.h"
#include "listing/dropped_files.h"
#include "listing/navigation.h"
#include "listing/scan_worker.h"
#include "listing/window_arguments.h"
#include "tests/archive_fixture.h"
#include "tests/listing_fakes.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::FakeEnumerator;
using testing::TempDir;
using testing::VectorSink;
using Names = std::vector<std::string>;

// Diagnostics go to a null stream during each test and are sent back to stdout afterwards.
class Listing : public ::testing::Test {
protected:
    void SetUp() override { SetDiagnosticStream(nullptr); }
    void TearDown() override { SetDiagnosticStream(stdout); }

    // A real folder holding images (and one file without a header) whose
    // attribute words the fake enumeration decides.
    void MakeFolder() {
        testing::HeaderFields fields;
        // f32 keeps the default fields; f33 carries the 32X system type, which gives it a
        // different row image.
        dir.Write("f32", testing::MakeRom(0x1000, fields));
        fields.systemType = "SEGA 32X";
        dir.Write("f33", testing::MakeRom(0x1000, fields));
        for (const char* name : {"f34", "f128", "f2080", "g32"}) dir.Write(name, testing::MakeRom(0x1000));
        // A file of 0x1000 zero bytes: it is analysed but gets no row.
        dir.Write("nohdr", testing::Bytes(0x1000, 0));
        folder = dir.path().string();
        // The attribute words here, not the files on disk, decide which entries the scan treats as
        // folders or files; the d-names never exist on disk.
        fake.folders[folder] = {
            {".", 16},    {"..", 16},    {"d16", 16},     {"d17", 17},   {"d18", 18},  {"d20", 20},
            {"d48", 48},  {"f32", 32},   {"nohdr", 32},   {"f33", 33},   {"f34", 34},  {"f128", 128},
            {"f2080", 2080}, {"g32", 32},
        };
        state.CurrentFolder = folder;
    }

    // Runs the scan with the fake enumeration and the fixture's cancel flag, with no progress and
    // no problem callback.
    void Scan() { ScanWorker(state, fake, sink, cancel); }

    TempDir dir;
    std::string folder;
    FakeEnumerator fake;
    VectorSink sink;
    FolderState state;
    CancelFlag cancel{0};
};

TEST_F(Listing, AttributeWordsDecideWhatIsListed) {
    MakeFolder();
    Scan();
    // Of the folder words only 16 and 17 give rows (d16, d17), and of the file words only 32 and
    // 33 do (f32, f33, g32). "." is never listed and ".." leads the list. nohdr has word 32 but no
    // header, so it gets no row.
    EXPECT_EQ(sink.Names(), (Names{"..", "d16", "d17", "f32", "f33", "g32"}));
    std::vector<int> images;
    for (const auto& row : sink.rows) images.push_back(row.image);
    // ".." gets image 5, folders get 1, plain images get 2, and the 32X image f33 gets 3.
    EXPECT_EQ(images, (std::vector<int>{5, 1, 1, 2, 3, 2}));
    EXPECT_EQ(sink.rows[1].cells[1], "Folder");
    EXPECT_EQ(sink.rows[1].cells[2], "");
    EXPECT_EQ(sink.rows[3].cells[1], "File");
    // 4096 is the 0x1000 bytes written for f32; a folder row leaves the size cell empty.
    EXPECT_EQ(sink.rows[3].cells[2], "4096");
    EXPECT_EQ(sink.rows[3].cells[3], "BIN,No Header");
    EXPECT_EQ(sink.rows[4].cells[4], "SEGA 32X");
    EXPECT_EQ(state.ListedFolder, folder);
    EXPECT_EQ(state.PathBoxText, folder);
    // The same folder is opened twice: one pass for folders, then one for files.
    EXPECT_EQ(fake.opened, (Names{folder, folder}));
}

TEST_F(Listing, ParentRowOnlyWhenTheTextHoldsASlash) {
    FakeEnumerator empty;
    // Only "" and "/" are tabled. Open returns no pass for "/missing", yet it still gets a ".."
    // row because its text holds a slash.
    empty.folders[""] = {};
    empty.folders["/"] = {};
    for (const auto& [text, rows] : std::vector<std::pair<std::string, Names>>{
             {"", {}}, {"/", {".."}}, {"/missing", {".."}}, {"relative", {}}}) {
        state.CurrentFolder = text;
        // One sink serves every case, so each expectation holds only if a scan clears the rows it
        // starts with.
        ScanWorker(state, empty, sink, cancel);
        EXPECT_EQ(sink.Names(), rows) << "'" << text << "'";
        EXPECT_EQ(state.PathBoxText, text);
    }
}

// Each place a stop can be asked for, pressed deterministically.
TEST_F(Listing, CancelDuringTheFolderPassLeavesNoFileRows) {
    MakeFolder();
    fake.onDeliver = [&](int pass, int index) {
        if (pass == 0 && index == 2) cancel = 1;  // "d16" has just been delivered
    };
    Scan();
    // The stop comes after d16 is delivered but before its row is added, so only ".." remains;
    // ListedFolder and the path box still name the folder.
    EXPECT_EQ(sink.Names(), (Names{".."}));
    EXPECT_EQ(fake.opened.size(), 1u) << "the file pass never starts";
    EXPECT_EQ(state.ListedFolder, folder);
    EXPECT_EQ(state.PathBoxText, folder);
}

TEST_F(Listing, CancelAfterAFolderRowKeepsIt) {
    MakeFolder();
    sink.onAppend = [&](int index) {
        if (index == 1) cancel = 1;  // while "d16" is being examined
    };
    Scan();
    // Row 0 is "..", so the stop comes while d16's row is added: d16 stays, while d17 and every
    // file row are dropped.
    EXPECT_EQ(sink.Names(), (Names{"..", "d16"}));
}

TEST_F(Listing, CancelWhileAFileIsAnalysedKeepsItsRow) {
    MakeFolder();
    sink.onAppend = [&](int index) {
        // The flag is raised once f32's row has been appended; that row stays and no later entry
        // is listed.
        if (sink.rows[static_cast<std::size_t>(index)].cells[0] == "f32") cancel = 1;
    };
    Scan();
    EXPECT_EQ(sink.Names(), (Names{"..", "d16", "d17", "f32"}));
    EXPECT_EQ(state.PathBoxText, folder);
}

TEST_F(Listing, CancelOnTheLastEntryEndsComplete) {
    MakeFolder();
    sink.onAppend = [&](int index) {
        if (sink.rows[static_cast<std::size_t>(index)].cells[0] == "g32") cancel = 1;
    };
    Scan();
    // Stopping on g32, the last entry, leaves the same six rows as an uninterrupted scan.
    EXPECT_EQ(sink.Names(), (Names{"..", "d16", "d17", "f32", "f33", "g32"}));
}

TEST_F(Listing, CancelBetweenThePassesKeepsParentAndFolders) {
    MakeFolder();
    fake.onEnd = [&](int pass) {
        // onEnd for pass 0 runs when the folder pass runs out, after d17's row and before the file
        // pass would open.
        if (pass == 0) cancel = 1;
    };
    Scan();
    EXPECT_EQ(sink.Names(), (Names{"..", "d16", "d17"}));
    EXPECT_EQ(fake.opened.size(), 1u);
}

TEST_F(Listing, CancelRightAfterTheFilePassOpens) {
    MakeFolder();
    fake.onDeliver = [&](int pass, int index) {
        // Index 0 of the file pass is ".", so the stop comes before any file is examined.
        if (pass == 1 && index == 0) cancel = 1;
    };
    Scan();
    EXPECT_EQ(sink.Names(), (Names{"..", "d16", "d17"}));
}

TEST_F(Listing, ProgressCountsFoldersAndFilesAndNamesTheFileRead) {
    MakeFolder();
    ScanProgress progress;
    Names readWhenListed;
    sink.onAppend = [&](int index) {
        // CurrentFile is read at the moment a file row is appended, so it must still name the file
        // being analysed.
        if (sink.rows[static_cast<std::size_t>(index)].cells[1] == "File") readWhenListed.push_back(progress.CurrentFile());
    };
    ScanWorker(state, fake, sink, cancel, &progress);
    EXPECT_EQ(readWhenListed, (Names{"f32", "f33", "g32"}));
    // d16 and d17, then the four files whose word asks for an analysis
    // (nohdr included, though it gets no row).
    EXPECT_EQ(progress.EntriesDone(), 6u);
}

TEST_F(Listing, DropStopsBeforeTheNextPath) {
    MakeFolder();
    ScanProgress progress;
    sink.onAppend = [&](int index) {
        if (index == 0) cancel = 1;  // while the first recognised path is handled
    };
    const std::string none = folder + "/nohdr";
    // nohdr is read and not recognised; f32 is recognised and raises the stop, so f33 is never
    // read. The return value 1 counts recognised files, and EntriesDone 2 counts nohdr and f32.
    EXPECT_EQ(HandleDroppedFiles(state, sink, {none, folder + "/f32", folder + "/f33"}, &cancel, &progress), 1);
    // Dropped files show their full path in column 0.
    EXPECT_EQ(sink.Names(), (Names{folder + "/f32"}));
    EXPECT_EQ(progress.EntriesDone(), 2u);
    EXPECT_EQ(state.ListedFolder, "") << "a stopped drop that recognised a file still replaces the rows";

    // Stopped before anything was recognised: nothing changes.
    VectorSink untouched;
    untouched.AppendRow(MakeFolderRow("old"));
    state.ListedFolder = folder;
    // The flag is already 1 when the drop starts, so no path is read and the rows are kept.
    cancel = 1;
    EXPECT_EQ(HandleDroppedFiles(state, untouched, {folder + "/f32"}, &cancel), 0);
    EXPECT_EQ(untouched.Names(), (Names{"old"}));
    EXPECT_EQ(state.ListedFolder, folder);
}

TEST_F(Listing, OnlyTheValueOneStops) {
    MakeFolder();
    // Any value other than 1 lets the scan finish all six rows.
    cancel = 2;
    Scan();
    EXPECT_EQ(sink.Names().size(), 6u);
}

// The navigation rules, with a scan that records what it was asked to list.
struct NavCase {
    const char* what;
    // ListedFolder before the gesture.
    std::string listed;
    Names rows;          // column 0 of the rows; "F:" marks a file row
    // Row indices that FirstSelectedRow picks from.
    std::set<int> selected;
    std::string typed;   // used when `gesture` is 't'
    char gesture;        // 'd' double click, 't' typed, 'c' chosen, 'x' chooser cancelled, 'u' go up
    std::string chosen;
    // CurrentFolder at each scan the navigator asked for; empty when it asked for none.
    Names expectedScans;
    std::string selectedAfter = "";  // the folder row selected after going up
};

TEST(Navigation, Gestures) {
    const std::string longName(200, 'n');
    // Worked examples: going up from "/roms" lists "" and selects "roms". Entering "usr" from "/"
    // joins to "//usr", and going up from "//usr" gives "/". A typed text of 1023 characters lists
    // and one of 1024 is refused, as is a double click whose path would come to 1102 characters
    // ("/", 900, "/", 200).
    const NavCase cases[] = {
        {"up from /roms", "/roms", {"..", "md"}, {0}, "", 'd', "", {""}, "roms"},
        {"up from /roms/md selects md", "/roms/md", {"..", "x"}, {0}, "", 'd', "", {"/roms"}, "md"},
        {"up from /", "/", {"..", "usr"}, {0}, "", 'd', "", {""}},
        {"into a folder", "/roms", {"..", "md"}, {1}, "", 'd', "", {"/roms/md"}},
        {"into a folder from the root", "/", {"..", "usr"}, {1}, "", 'd', "", {"//usr"}},
        {"up from a doubled slash", "//usr", {"..", "bin"}, {0}, "", 'd', "", {"/"}, "usr"},
        {"up from a trailing slash", "/roms/", {"..", "md"}, {0}, "", 'd', "", {"/roms"}},
        {"a file row does nothing", "/roms", {"..", "F:game.bin"}, {1}, "", 'd', "", {}},
        {"no selection does nothing", "/roms", {"..", "md"}, {}, "", 'd', "", {}},
        {"topmost selected row acts", "/roms", {"..", "a", "b"}, {2, 1}, "", 'd', "", {"/roms/a"}},
        {"double click always lists", "/r", {"..", "x"}, {0}, "", 'd', "", {""}, "r"},
        {"long folder name read whole", "/roms", {"..", longName}, {1}, "", 'd', "", {"/roms/" + longName}},
        {"double click past the limit is refused", "/" + std::string(900, 'a'), {"..", longName}, {1}, "", 'd', "", {}},
        {"typed same text does nothing", "/roms", {}, {}, "/roms", 't', "", {}},
        {"typed other case lists", "/roms", {}, {}, "/ROMS", 't', "", {"/ROMS"}},
        {"typed trailing slash lists", "/roms", {}, {}, "/roms/", 't', "", {"/roms/"}},
        {"typed after a drop", "", {}, {}, "", 't', "", {}},
        {"typed too long is refused", "/roms", {}, {}, "/" + std::string(1023, 'a'), 't', "", {}},
        {"typed at the limit lists", "/roms", {}, {}, "/" + std::string(1022, 'a'), 't', "", {"/" + std::string(1022, 'a')}},
        {"chosen same does nothing", "/roms", {}, {}, "", 'c', "/roms", {}},
        {"chosen other lists", "/roms", {}, {}, "", 'c', "/games", {"/games"}},
        {"chooser cancelled", "/roms", {}, {}, "", 'x', "", {}},
        {"going up", "/roms/md", {"..", "F:a.bin"}, {1}, "", 'u', "", {"/roms"}, "md"},
        {"going up to the root", "/roms", {}, {}, "", 'u', "", {""}, "roms"},
        {"going up from a trailing slash", "/roms/", {}, {}, "", 'u', "", {"/roms"}},
        {"going up from the root does nothing", "", {}, {}, "", 'u', "", {}},
        {"going up after a drop does nothing", "", {"F:/roms/a.bin"}, {0}, "", 'u', "", {}},
        {"chosen too long is refused", "/roms", {}, {}, "", 'c', "/" + std::string(1100, 'a'), {}},
    };
    for (const NavCase& c : cases) {
        FolderState state;
        state.ListedFolder = c.listed;
        state.CurrentFolder = "unchanged";
        Names scans;
        std::string selected;
        FolderNavigator navigator(
            state,
            [&] {
                // Acts as a finished listing: records the text asked for, then sets the listed
                // folder and path box to it.
                scans.push_back(state.CurrentFolder);
                state.ListedFolder = state.CurrentFolder;
                state.PathBoxText = state.ListedFolder;
            },
            [&](std::string_view name) { selected = name; });
        VectorSink sink;
        for (const std::string& name : c.rows) {
            // An "F:" row is built from an empty RowView with "File" in column 1, and the prefix
            // is dropped from the shown name.
            const bool file = name.rfind("F:", 0) == 0;
            RowView row = file ? RowView{} : MakeFolderRow(name);
            const std::string shown = file ? name.substr(2) : name;
            row.cells[0] = shown;
            if (file) row.cells[1] = "File";
            sink.AppendRow(row);
        }
        sink.selected = c.selected;
        switch (c.gesture) {
            case 'd': navigator.OnResultListDoubleClick(sink); break;
            case 't': navigator.OnPathBoxKillFocus(c.typed); break;
            case 'c': navigator.OnChooseFolderButton(c.chosen); break;
            case 'x': navigator.OnChooseFolderButton(std::nullopt); break;
            case 'u': navigator.GoUp(); break;
        }
        EXPECT_EQ(selected, c.selectedAfter) << c.what;
        EXPECT_EQ(scans, c.expectedScans) << c.what;
        // A refused or ignored gesture other than a double click must leave CurrentFolder as it
        // was set; double clicks are not checked here.
        if (c.expectedScans.empty() && c.gesture != 'd') {
            EXPECT_EQ(state.CurrentFolder, "unchanged") << c.what;
        }
    }
}

TEST(Navigation, StartFolderAndCutting) {
    std::string listed = "/roms/md";
    std::string out;
    // "/roms/md" is cut to "/roms" in place and copied to `out`, returning 1.
    EXPECT_EQ(CutLastPathElement(listed, out), 1);
    EXPECT_EQ(listed, "/roms");
    EXPECT_EQ(out, "/roms");
    listed = "nothing";
    // Text without a slash is left as it is and copied to `out`, and 0 is returned.
    EXPECT_EQ(CutLastPathElement(listed, out), 0);
    EXPECT_EQ(out, "nothing");

    FolderState state;
    Names scans;
    FolderNavigator navigator(state, [&] { scans.push_back(state.CurrentFolder); });
    EXPECT_TRUE(navigator.Start("/opt/roms"));
    EXPECT_TRUE(navigator.Start(""));
    // "/" plus 1023 characters makes 1024; Start refuses it and asks for no scan, so only two
    // scans are recorded.
    EXPECT_FALSE(navigator.Start("/" + std::string(1023, 'a'))) << "over the folder-text limit";
    EXPECT_EQ(scans, (Names{"/opt/roms", ""}));
}

TEST_F(Listing, DropReplacesRowsOnlyWhenSomethingIsRecognised) {
    MakeFolder();
    // 0x800 zero bytes: a file that nothing recognises.
    const std::string none = dir.Write("none.bin", testing::Bytes(0x800, 0));
    state.ListedFolder = folder;
    state.PathBoxText = folder;
    state.CurrentFolder = folder;
    sink.AppendRow(MakeFolderRow("old"));

    // Nothing recognised: nothing changes.
    EXPECT_EQ(HandleDroppedFiles(state, sink, {none, folder}), 0);
    // Nothing recognised: the call returns 0 and the old row and the path box stay as they were.
    EXPECT_EQ(sink.Names(), (Names{"old"}));
    EXPECT_EQ(state.PathBoxText, folder);

    // Three files, the second and third recognised; a folder is skipped.
    const std::string f32 = folder + "/f32";
    const std::string f33 = folder + "/f33";
    // `none` is not recognised and the folder is skipped, so two of the four paths give rows, in
    // the order given.
    EXPECT_EQ(HandleDroppedFiles(state, sink, {none, f32, folder, f33}), 2);
    EXPECT_EQ(sink.Names(), (Names{f32, f33}));
    EXPECT_EQ(sink.rows[0].cells[1], "File");
    EXPECT_EQ(sink.rows[0].image, 2);
    // The same images as in a folder listing: f33 carries the 32X system type.
    EXPECT_EQ(sink.rows[1].image, 3);
    // A drop clears ListedFolder and the path box but leaves CurrentFolder, so the folder last
    // browsed is still known.
    EXPECT_EQ(state.ListedFolder, "");
    EXPECT_EQ(state.PathBoxText, "");
    EXPECT_EQ(state.CurrentFolder, folder);
}

// The real file system's attribute words and order.
TEST(PosixDirectoryEnumerator, AttributeWordsAndOrder) {
    TempDir dir;
    const std::string image = dir.Write("b.bin", testing::MakeRom(0x1000));
    dir.Write(".hidden", {});
    const std::string ro = dir.Write("a-readonly.bin", {});
    // 0444 makes the empty file read-only; the 0555 below does the same for the folder.
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    const std::string roFolder = dir.MakeFolder("ro-folder");
    ASSERT_EQ(::chmod(roFolder.c_str(), 0555), 0);
    dir.MakeFolder("Z-folder");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
    // Links to the image, to the read-only folder, and to a path that does not exist.
    ASSERT_EQ(::symlink(image.c_str(), (dir.path() / "link-image").c_str()), 0);
    ASSERT_EQ(::symlink(roFolder.c_str(), (dir.path() / "link-folder").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", (dir.path() / "dangling").c_str()), 0);

    PosixDirectoryEnumerator enumerator;
    auto pass = enumerator.Open(dir.path().string());
    ASSERT_TRUE(pass);
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    DirectoryEntry entry;
    while (pass->Next(&entry)) entries.emplace_back(entry.name, entry.attributes);
    // As the table shows, a read-only folder or file gets one more than a plain one (17, 33), a
    // dot-name gets two more (18, 34), a link takes its target's word, and a dangling link or a
    // fifo gets 4.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {".", 18},           {"..", 18},         {".hidden", 34},  {"Z-folder", 16},  {"a-readonly.bin", 33},
        {"b.bin", 32},       {"dangling", 4},    {"fifo", 4},      {"link-folder", 17}, {"link-image", 32},
        {"ro-folder", 17},
    };
    EXPECT_EQ(entries, expected);
    // A missing folder gives no pass.
    EXPECT_EQ(enumerator.Open((dir.path() / "missing").string()), nullptr);
    EXPECT_NE(enumerator.Open(""), nullptr) << "the empty text names the root";
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

TEST(WindowArguments, AbsolutePaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"roms", "/home/u/roms"},
        {"roms/", "/home/u/roms"},
        {".", "/home/u"},
        {"./roms/../md//x", "/home/u/md/x"},
        {"..", "/home"},
        {"../../../..", "/"},
        {"/abs/./p/", "/abs/p"},
        {"/", "/"},
        {"bad\xff name", "/home/u/bad\xff name"},
    };
    // Each input is resolved against "/home/u": ".", "..", doubled slashes and trailing slashes
    // are folded; ".." above the root stops at "/"; bytes that are not valid text are kept
    // unchanged.
    for (const auto& [in, out] : cases) EXPECT_EQ(AbsolutePath(in, "/home/u"), out) << in;
}

TEST(WindowArguments, OneFolderStartsThereAnythingElseIsADrop) {
    TempDir dir;
    const std::string folder = dir.MakeFolder("roms");
    const std::string image = dir.Write("roms/a.bin", testing::MakeRom(0x1000));
    const std::string cwd = dir.path().string();

    // A single folder argument starts the window there, whatever the working folder is.
    WindowArguments one = ParseWindowArguments({folder}, "/elsewhere");
    EXPECT_EQ(one.startFolder, folder);
    EXPECT_TRUE(one.dropped.empty());
    EXPECT_TRUE(one.problems.empty());

    // Relative to the working folder the test gives (stat sees the real one,
    // so only absolute paths are examined here).
    WindowArguments files = ParseWindowArguments({image, folder}, cwd);
    EXPECT_FALSE(files.startFolder);
    EXPECT_EQ(files.dropped, (Names{image, folder})) << "several paths are a drop, folders included";
    ASSERT_EQ(files.problems.size(), 1u) << "a drop passes over folders: the user is told";
    // The problem line begins with the folder's path followed by ": not listed".
    EXPECT_EQ(files.problems[0].rfind(folder + ": not listed", 0), 0u) << files.problems[0];

    // DAT files are loaded, not analysed; a folder or a missing file with a
    // DAT's name is not a DAT file.
    const std::string dat = dir.Write("set.dat", testing::Bytes{'x'});
    const std::string xml = dir.Write("Set (2024).xml", testing::Bytes{'x'});
    const std::string datFolder = dir.MakeFolder("folder.dat");
    // The existing .dat and .xml files become DAT files; the folder named folder.dat and the
    // missing gone.dat are passed on as dropped paths.
    WindowArguments withDats = ParseWindowArguments({dat, image, xml, datFolder, cwd + "/gone.dat"}, cwd);
    EXPECT_EQ(withDats.datFiles, (Names{dat, xml}));
    EXPECT_EQ(withDats.dropped, (Names{image, datFolder, cwd + "/gone.dat"}));
    EXPECT_EQ(withDats.problems.size(), 2u);
    WindowArguments datAndFolder = ParseWindowArguments({dat, folder}, cwd);
    EXPECT_EQ(datAndFolder.startFolder, folder) << "a DAT is not a path: the folder is the only one";
    EXPECT_EQ(datAndFolder.datFiles, (Names{dat}));
    EXPECT_TRUE(datAndFolder.dropped.empty());
    EXPECT_TRUE(datAndFolder.problems.empty());
    WindowArguments onlyDat = ParseWindowArguments({dat}, cwd);
    EXPECT_FALSE(onlyDat.startFolder);
    EXPECT_EQ(onlyDat.datFiles, (Names{dat}));
    EXPECT_TRUE(onlyDat.dropped.empty());

    // A single missing path is still a drop, and it comes with a problem holding the system's "No
    // such file" text.
    WindowArguments missing = ParseWindowArguments({cwd + "/missing.bin"}, cwd);
    EXPECT_FALSE(missing.startFolder);
    EXPECT_EQ(missing.dropped, (Names{cwd + "/missing.bin"}));
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("No such file"), std::string::npos) << missing.problems[0];

    // With no arguments there is no start folder and nothing is dropped.
    EXPECT_FALSE(ParseWindowArguments({}, cwd).startFolder);
    EXPECT_TRUE(ParseWindowArguments({}, cwd).dropped.empty());
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// A real folder of images in every layout and size, some files without a
// header, listed one by one and by several workers.
class PooledListing : public ::testing::Test {
protected:
    void SetUp() override {
        // Forty files g00.bin to g39.bin. Sizes cycle through 0x4000, 0x8000, 0x10000 and 0x20000
        // by i % 4; each i % 7 == 3 gets the 32X type. Each i % 5 == 4 is 0x5000 bytes of 0x11
        // instead of an image, and the rest are written in layout 1 + i % 6.
        for (int i = 0; i < 40; ++i) {
            testing::HeaderFields fields;
            fields.overseasTitle = "GAME " + std::to_string(i);
            if (i % 7 == 3) fields.systemType = "SEGA 32X";
            const testing::Bytes rom = testing::MakeRom(0x4000u << (i % 4), fields, static_cast<std::uint32_t>(i + 1));
            char name[32];
            std::snprintf(name, sizeof name, "g%02d.bin", i);
            dir.Write(name, i % 5 == 4 ? testing::Bytes(0x5000, 0x11) : testing::EncodeLayout(rom, 1 + i % 6));
        }
        dir.MakeFolder("sub");
        // Archives of several members, whose members are analysed while the
        // next is inflated: their rows and lines keep their places too.
        std::vector<testing::ArchiveMember> members;
        for (int i = 0; i < 6; ++i) {
            testing::HeaderFields fields;
            fields.overseasTitle = "MEMBER " + std::to_string(i);
            const testing::Bytes rom = testing::MakeRom(0x8000, fields, static_cast<std::uint32_t>(100 + i));
            members.push_back({"m" + std::to_string(i) + ".bin", testing::EncodeLayout(rom, 1 + i % 6)});
        }
        // The archive names place them among the numbered images, so their rows fall in the middle
        // of the listing.
        EXPECT_TRUE(testing::WriteArchive((dir.path() / "g10.zip").string(), "zip", members));
        EXPECT_TRUE(testing::WriteArchive((dir.path() / "g20.tar.gz").string(), "tar.gz", members));
    }

    // Rows and diagnostic lines of one listing.
    std::pair<std::vector<std::vector<std::string>>, std::string> List(unsigned jobs, int cancelAtRow = -1) {
        char* text = nullptr;
        std::size_t size = 0;
        // open_memstream gathers everything written into a growing buffer; `text` and `size` are
        // final after fclose.
        std::FILE* diagnostics = open_memstream(&text, &size);
        SetDiagnosticStream(diagnostics);
        FolderState state;
        state.CurrentFolder = dir.path().string();
        VectorSink sink;
        CancelFlag cancel{0};
        // With the default -1 no index matches and the scan runs to its end; otherwise the flag is
        // raised once row cancelAtRow has been appended.
        sink.onAppend = [&](int index) {
            if (index == cancelAtRow) cancel = 1;
        };
        PosixDirectoryEnumerator directories;
        // No progress and no problem callback; `jobs` is the worker count.
        ScanWorker(state, directories, sink, cancel, nullptr, {}, jobs);
        // The diagnostic stream is switched away before fclose so nothing writes into the closed
        // stream, and the buffer is released with free as open_memstream requires.
        SetDiagnosticStream(nullptr);
        std::fclose(diagnostics);
        std::string lines(text, size);
        std::free(text);
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : sink.rows) rows.push_back(row.cells);
        return {rows, lines};
    }

    TempDir dir;
};

TEST_F(PooledListing, SeveralWorkersGiveTheSameRowsInTheSameOrder) {
    const auto [rows, lines] = List(1);
    ASSERT_GT(rows.size(), 25u);  // "..", "sub" and the images recognised
    // "ROMSize" shows that diagnostic lines were written at all.
    EXPECT_NE(lines.find("ROMSize"), std::string::npos);
    for (unsigned jobs : {2u, 3u, 8u}) {
        const auto [pooled, pooledLines] = List(jobs);
        EXPECT_EQ(pooled, rows) << jobs << " workers";
        // With several workers, both the rows and the diagnostic text must match the one-worker
        // listing exactly.
        EXPECT_EQ(pooledLines, lines) << "diagnostic lines in row order, " << jobs << " workers";
    }
}

// A stop leaves exactly the rows the one-by-one listing leaves when it is
// asked for at the same row.
TEST_F(PooledListing, AStopLeavesTheSamePrefix) {
    const auto all = List(1).first;
    for (int at : {2, 3, 10, 25}) {
        const auto one = List(1, at).first;
        const auto pooled = List(3, at).first;
        // A stop at row `at` keeps rows 0 through `at`, that is at+1 rows, for example 3 for a
        // stop at 2.
        ASSERT_EQ(one.size(), static_cast<std::size_t>(at + 1)) << at;
        EXPECT_EQ(pooled, one) << "stop at row " << at;
        // The stopped rows must also be the start of the full listing.
        EXPECT_TRUE(std::equal(one.begin(), one.end(), all.begin()));
    }
}

}  // namespace
}  // namespace tavrel
