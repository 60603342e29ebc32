// tavrel-report: the window's listing as text, for scripts, checks and batch work.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "listing/analysis_pool.h"
#include "listing/directory_enumeration.h"
#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "listing/tree_walk.h"
#include "common/report_writer.h"
#include "report/explain_command.h"

namespace {

using namespace tavrel;

const char kUsage[] =
    "Usage: tavrel-report [--format tsv|csv|json] [--diagnostics] [--jobs N] [--dat FILE|FOLDER]... [-r] PATH...\n"
    "       tavrel-report --dat FILE|FOLDER... --missing [--format tsv|csv|json|xml] [--fixdat-dir DIR] [-r] PATH...\n"
    "       tavrel-report --dat FILE|FOLDER... --have [--format tsv|csv|json] [-r] PATH...\n"
    "       tavrel-report --explain [--format json] [-r] PATH...\n"
    "       tavrel-report --check [-r] PATH...\n"
    "\n"
    "Prints the rows that the Tavrel window shows, with the 21 column titles first\n"
    "(22 with --dat: the DAT column follows CRC32).\n"
    "A FOLDER lists as the window lists that folder text: the \"..\" row, its folders,\n"
    "then every file in which a cartridge header is found. A FILE gives one row when\n"
    "a cartridge header is found in it; one without is named on standard error.\n"
    "With several PATHs, file rows are named by the PATH they were found under.\n"
    "\n"
    "  --format FORMAT  tsv (the default), csv (RFC 4180) or json\n"
    "  --diagnostics    write the analysis' diagnostic lines to standard error, each\n"
    "                   after the name of the file it is about, and every game a\n"
    "                   DAT leaves out for a fault\n"
    "  --jobs N         analyse N files at a time (default: one per core)\n"
    "  -r, --recursive  list every folder below each FOLDER, rows named by their\n"
    "                   path below it\n"
    "  --dat FILE       verify images against a DAT file of known good dumps\n"
    "                   (Logiqx XML, clrmamepro, a MAME software list or an SMDB\n"
    "                   hash list, or a zip or 7z of them); adds the DAT column. A\n"
    "                   FOLDER gives every .dat and .xml file in it\n"
    "  --missing        instead of the rows, every game of the DATs not found\n"
    "                   whole: its roms that no image is (DAT, Game, ROM, Size,\n"
    "                   CRC32, SHA1); with --format xml, those roms as a Logiqx XML\n"
    "                   DAT (a fixdat) of the one DAT given\n"
    "  --fixdat-dir DIR with --missing, also write one fixdat for each DAT that\n"
    "                   lacks roms into DIR, named \"<name> (<version>) (fixdat).xml\",\n"
    "                   never over a file already there\n"
    "  --have           instead of the rows, every game of which a rom was found,\n"
    "                   with each file that is one (DAT, Game, FileName)\n"
    "  --explain        instead of the rows, each image's header field by field:\n"
    "                   its offsets in the ROM and in the file, its bytes, the\n"
    "                   column text, and each fault with the bytes that mend it;\n"
    "                   with --format json, one JSON array of those pages\n"
    "  --check          print nothing but each image's faults of the system name\n"
    "                   (\"SEGA\" at 0x100, as the console checks), the checksum\n"
    "                   and the ROM range, one line each on standard error\n"
    "                   (FILE: field: problem; fix: ...), exit status 1 if any or\n"
    "                   if a FILE given holds no cartridge header\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Reading the columns: CheckSum \"Ok(N)\" when the stored checksum is the sum of\n"
    "the 16-bit words after the header, else \"Bad(stored,CALC = computed(+/-d))\";\n"
    "ROMSize is the header's ROM end - start + 1, \"(Size Mismatch)\" when the image\n"
    "is not that long; --explain says what to write where.\n"
    "\n"
    "Exit status: 0 when all went well; 1 when something could not be read or\n"
    "examined (named on standard error; every row that could be made is written),\n"
    "or with --check when an image's checksum or ROM range is wrong;\n"
    "2 for bad usage, a DAT that cannot be read, or with --missing or --have a\n"
    "PATH that does not exist.\n";

// What a listing's rows are for: the report itself, or a tally of what of
// the DATs they hold.
class TallySink : public RowSink {
public:
    explicit TallySink(DatTally& tally) : tally_(tally) {}
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override {
        if (row.cells[1] == "File") tally_.Row(row.cells[0], row.datRoms);
    }
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

private:
    DatTally& tally_;
};

class ReportSink : public RowSink {
public:
    explicit ReportSink(ReportWriter& writer) : writer_(writer) {}
    // Each listing starts on its own; what was written stays written.
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override { writer_.WriteRow(row); }
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

private:
    ReportWriter& writer_;
};

unsigned g_jobs = AnalysisPool::MachineSize();
bool g_recursive = false;
// With several PATHs, file rows carry the PATH they were found under, as
// given, so that two folders' files can be told apart.
bool g_pathsInNames = false;
// The DATs given; null when none was loaded.
const DatIndex* g_dats = nullptr;

// What could not be examined is named, like ls does, and makes the exit
// status 1; the rows that could be made are all written.
ProblemReporter NameProblems(bool& complete) {
    return [&complete](const std::string& where, const std::string& reason) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrel-report: %s: cannot examine: %s\n", QuoteName(where).c_str(), reason.c_str());
        complete = false;
    };
}

// "PATH/" for a path as given, or "" when names stay as they are.
std::string NamePrefix(const std::string& path) {
    if (!g_pathsInNames) return {};
    return path.empty() || path.back() == '/' ? path : path + "/";
}

bool ReportFolder(const std::string& given, RowSink& sink) {
    // A relative folder is listed as the window lists it, ".." row and all:
    // the folder text then holds a '/', as the window's absolute one does.
    const std::string folder = !given.empty() && given.find('/') == std::string::npos ? given + "/" : given;
    if (folder.size() > kFolderTextLimit) {
        std::fprintf(stderr, "tavrel-report: %s: folder text longer than %zu bytes\n", QuoteName(folder).c_str(),
                     kFolderTextLimit);
        return false;
    }
    PosixDirectoryEnumerator directories;
    if (!directories.Open(folder.empty() ? "/" : folder)) {
        std::fprintf(stderr, "tavrel-report: %s: cannot read folder: %s\n", QuoteName(folder).c_str(),
                     std::strerror(errno));
        return false;
    }
    FolderState state;
    state.CurrentFolder = folder;
    state.Dats = g_dats;
    CancelFlag never{0};
    bool complete = true;
    PrefixSink named(sink, NamePrefix(given));
    ScanWorker(state, directories, named, never, nullptr, NameProblems(complete), g_jobs);
    return complete;
}

// Every folder below `top`, each listed as a folder is; a folder that
// cannot be read is named and the rest listed.
bool ReportTree(const std::string& top, RowSink& sink) {
    bool complete = true;
    TreeWalk walk;
    walk.dats = g_dats;
    walk.jobs = g_jobs;
    walk.cannotExamine = NameProblems(complete);
    walk.cannotReadFolder = [&complete](const std::string& folder, int error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrel-report: %s: cannot read folder: %s\n", QuoteName(folder).c_str(),
                     std::strerror(error));
        complete = false;
    };
    WalkTree(top, NamePrefix(top), sink, walk);
    return complete;
}

bool ReportPath(const std::string& path, RowSink& sink) {
    if (path.empty()) return ReportFolder(path, sink);  // the empty folder text names the root
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(path).c_str(), std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) return g_recursive ? ReportTree(path, sink) : ReportFolder(path, sink);
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tavrel-report: %s: not a regular file or folder\n", QuoteName(path).c_str());
        return false;
    }
    ReadOnlyFile probe(path.c_str());
    if (!probe.IsOpen()) {
        std::fprintf(stderr, "tavrel-report: %s: cannot read: %s\n", QuoteName(path).c_str(),
                     std::strerror(probe.OpenError()));
        return false;
    }
    // A file named here that holds no cartridge header is said to, so that
    // a typo in the system text is not met with silence.
    RomHeader header{};
    if (!LooksLikeArchive(probe) && LocateRomHeader(probe, &header) == kLayoutNone) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "tavrel-report: %s: no cartridge header: \"SEGA\" not found at 0x100 in any of the six layouts "
                     "(--explain shows what stands there)\n",
                     QuoteName(path).c_str());
        return true;
    }
    FolderState state;
    state.Dats = g_dats;
    bool complete = true;
    HandleDroppedFiles(state, sink, {path}, nullptr, nullptr, NameProblems(complete));
    return complete;
}

// "--name VALUE" or "--name=VALUE": true when `arg` is that option, with
// `value` its value, or nothing when the command line ends first.
bool OptionValue(const std::string& arg, const std::string& name, int& i, int argc, char** argv,
                 std::optional<std::string>* value) {
    if (arg.rfind(name + "=", 0) == 0) {
        *value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name) return false;
    if (++i < argc) *value = argv[i];
    return true;
}

int UsageError(const char* message) {
    std::fprintf(stderr, "tavrel-report: %s\nTry 'tavrel-report --help' for more information.\n", message);
    return 2;
}

std::string Grouped(std::size_t count) { return GroupedDigits(count); }

}  // namespace

int main(int argc, char** argv) {
    ReportFormat format = ReportFormat::kTsv;
    bool xml = false;  // --format xml: a fixdat of the missing games
    enum class Tally { kNone, kMissing, kHave } tallyOnly = Tally::kNone;
    bool diagnostics = false;
    std::vector<std::string> paths;
    std::vector<std::string> datFiles;
    std::optional<std::string> fixdatDir;
    std::optional<ExplainMode> explain;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::optional<std::string> value;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tavrel-report %s\n", TAVREL_VERSION);
            return 0;
        } else if (OptionValue(arg, "--jobs", i, argc, argv, &value)) {
            if (!value) return UsageError("--jobs needs a value");
            char* end = nullptr;
            const unsigned long jobs = std::strtoul(value->c_str(), &end, 10);
            if (value->empty() || *end != '\0' || jobs < 1 || jobs > 256) {
                return UsageError("--jobs takes a whole number from 1 to 256");
            }
            g_jobs = static_cast<unsigned>(jobs);
        } else if (OptionValue(arg, "--dat", i, argc, argv, &value)) {
            if (!value) return UsageError("--dat needs a file");
            datFiles.push_back(*value);
        } else if (arg == "--recursive" || arg == "-r") {
            g_recursive = true;
        } else if (arg == "--missing" || arg == "--have") {
            const Tally asked = arg == "--missing" ? Tally::kMissing : Tally::kHave;
            if (tallyOnly != Tally::kNone && tallyOnly != asked) return UsageError("--missing and --have exclude each other");
            tallyOnly = asked;
        } else if (OptionValue(arg, "--fixdat-dir", i, argc, argv, &value)) {
            if (!value || value->empty()) return UsageError("--fixdat-dir needs a folder");
            fixdatDir = *value;
        } else if (arg == "--explain" || arg == "--check") {
            const ExplainMode asked = arg == "--check" ? ExplainMode::kCheck : ExplainMode::kText;
            if (explain && *explain != asked) return UsageError("--explain and --check exclude each other");
            explain = asked;
        } else if (arg == "--diagnostics") {
            diagnostics = true;
        } else if (OptionValue(arg, "--format", i, argc, argv, &value)) {
            if (!value) return UsageError("--format needs a value");
            if (*value == "tsv") {
                format = ReportFormat::kTsv;
            } else if (*value == "csv") {
                format = ReportFormat::kCsv;
            } else if (*value == "json") {
                format = ReportFormat::kJson;
            } else if (*value == "xml") {
                xml = true;
            } else {
                return UsageError(("unknown format '" + *value + "'").c_str());
            }
        } else {
            return UsageError(("unknown option '" + arg + "'").c_str());
        }
    }
    if (paths.empty()) return UsageError("no PATH given");
    if (explain) {
        if (tallyOnly != Tally::kNone || fixdatDir) return UsageError("--explain and --check exclude --missing and --have");
        if (xml || (*explain == ExplainMode::kCheck && format != ReportFormat::kTsv)) {
            return UsageError("--check prints no report; --explain takes --format json alone");
        }
        if (format == ReportFormat::kCsv) return UsageError("--explain takes --format json alone");
        if (format == ReportFormat::kJson) explain = ExplainMode::kJson;
        SetDiagnosticStream(diagnostics ? stderr : nullptr);
        ShowDiagnosticSubjects(true);
        const int status = ExplainPaths(paths, *explain, g_recursive);
        if (std::ferror(stdout)) {
            std::fprintf(stderr, "tavrel-report: cannot write the report\n");
            return 1;
        }
        return status;
    }
    if (xml && tallyOnly != Tally::kMissing) return UsageError("--format xml writes the missing games: it needs --missing");
    if (fixdatDir && tallyOnly != Tally::kMissing) return UsageError("--fixdat-dir writes the missing games: it needs --missing");
    if (tallyOnly != Tally::kNone && datFiles.empty()) return UsageError("--missing and --have need a DAT (--dat)");
    if (fixdatDir) {
        struct stat st {};
        if (::stat(fixdatDir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "tavrel-report: %s: --fixdat-dir: %s\n", QuoteName(*fixdatDir).c_str(),
                         ::stat(fixdatDir->c_str(), &st) != 0 ? std::strerror(errno) : "not a folder");
            return 2;
        }
    }
    // What is missing is only as true as the PATHs: one that is not there
    // would make its whole collection missing.
    if (tallyOnly != Tally::kNone) {
        for (const std::string& path : paths) {
            struct stat st {};
            if (!path.empty() && ::stat(path.c_str(), &st) != 0) {
                std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(path).c_str(), std::strerror(errno));
                return 2;
            }
        }
    }

    SetDiagnosticStream(diagnostics ? stderr : nullptr);
    ShowDiagnosticSubjects(true);
    g_pathsInNames = paths.size() > 1;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    int status = 0;
    // A DAT that cannot be read, and each game of a DAT left out for a
    // fault, is named with the line of the fault; the listing still runs.
    DatIndex dats;
    bool anyDat = false;
    std::vector<std::string> datPaths;
    for (const std::string& given : datFiles) {
        // A folder gives every DAT file in it, in name order.
        struct stat st {};
        if (::stat(given.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::vector<std::string> fixdats;
            const std::vector<std::string> inside = DatFilesIn(given, &fixdats);
            for (const std::string& fixdat : fixdats) {
                std::fprintf(stderr, "tavrel-report: %s: passed over: a fixdat Tavrel wrote, no DAT\n",
                             QuoteName(fixdat).c_str());
            }
            if (inside.empty()) {
                std::fprintf(stderr, "tavrel-report: DAT not read: %s: no .dat or .xml file in this folder\n",
                             QuoteName(given).c_str());
                return 2;
            }
            datPaths.insert(datPaths.end(), inside.begin(), inside.end());
        } else {
            datPaths.push_back(given);
        }
    }
    // A DAT that cannot be read stops everything before any row: rows
    // without the verification asked for would be taken for it. A game
    // left out for a fault is named with its line; the rest still runs.
    for (const std::string& file : datPaths) {
        std::string error;
        DatNotes notes;
        const std::size_t leftOut = dats.LeftOutDats().size();
        if (!LoadDat(file, dats, &error, &notes)) {
            std::fprintf(stderr, "tavrel-report: DAT not read: %s\n", QuoteName(error).c_str());
            return 2;
        }
        anyDat = true;
        // A game left out is told once for each reason; with --diagnostics,
        // each game.
        for (const std::string& warning : diagnostics ? notes.everyFault : notes.faults) {
            std::fprintf(stderr, "tavrel-report: %s\n", QuoteName(warning).c_str());
            status = 1;
        }
        // Games of a software list that cannot be matched are no fault.
        for (const std::string& note : notes.unmatchable) std::fprintf(stderr, "tavrel-report: %s\n", QuoteName(note).c_str());
        for (std::size_t i = leftOut; i < dats.LeftOutDats().size(); ++i) {
            const DatIndex::LeftOut& same = dats.LeftOutDats()[i];
            std::fprintf(stderr, "tavrel-report: %s: left out: the same DAT as %s\n", QuoteName(same.file).c_str(),
                         QuoteName(dats.Dats()[same.sameAs].file).c_str());
        }
    }
    if (xml && dats.Dats().size() > 1) {
        return UsageError("--format xml writes the fixdat of one DAT; with several, --fixdat-dir DIR writes one for each");
    }
    if (anyDat) g_dats = &dats;

    if (tallyOnly != Tally::kNone) {
        // Instead of the rows: the games of the DATs missing from them, or
        // found in them.
        DatTally tally(dats);
        TallySink sink(tally);
        for (const std::string& path : paths) {
            if (!ReportPath(path, sink)) status = 1;
        }
        std::vector<DatTally::Game> games = tally.Games();
        // Missing: every game that lacks a rom (an incomplete one with only
        // what it lacks); had: every game of which a rom was found.
        std::erase_if(games, [&](const DatTally::Game& game) {
            return tallyOnly == Tally::kMissing ? game.Complete() : game.files.empty();
        });
        std::size_t roms = 0;
        for (const DatTally::Game& game : games) roms += tallyOnly == Tally::kMissing ? game.absent.size() : game.files.size();
        if (xml) {
            WriteFixdat(stdout, dats, 0, games);
        } else if (tallyOnly == Tally::kMissing) {
            ReportWriter writer(stdout, format,
                                std::vector<std::string>(kMissingColumnTitles, kMissingColumnTitles + kMissingColumnCount));
            writer.Begin();
            for (const std::vector<std::string>& record : MissingRomRecords(dats, games)) writer.WriteRecord(record);
            writer.End();
        } else {
            ReportWriter writer(stdout, format, {"DAT", "Game", "FileName"});
            writer.Begin();
            for (const DatTally::Game& game : games) {
                for (const std::string& file : game.files) {
                    writer.WriteRecord({dats.DisplayName(game.dat), game.Label(), file});
                }
            }
            writer.End();
        }
        if (fixdatDir) {
            const std::vector<std::size_t> lacking = DatsWithMissingRoms(games);
            const std::vector<std::string> names = FixdatFileNames(dats, lacking);
            for (std::size_t i = 0; i < lacking.size(); ++i) {
                const std::size_t dat = lacking[i];
                const std::string path = JoinFolderPath(*fixdatDir, names[i]);
                int error = 0;
                if (WriteFixdatFile(path, false, dats, dat, games, &error)) {
                    // A name made distinct from another DAT's says whose it is.
                    const bool renamed = names[i] != FixdatFileName(dats, dat);
                    std::fprintf(stderr, "tavrel-report: wrote %s%s%s\n", QuoteName(path).c_str(),
                                 renamed ? ", the fixdat of " : "", renamed ? QuoteName(dats.Dats()[dat].file).c_str() : "");
                } else {
                    std::fprintf(stderr, "tavrel-report: %s: not written: %s\n", QuoteName(path).c_str(),
                                 error == EEXIST ? "a file of that name is there already" : std::strerror(error));
                    status = 1;
                }
            }
        }
        std::size_t gamesInAll = 0;
        for (const DatInfo& dat : dats.Dats()) gamesInAll += dat.games;
        std::fflush(stdout);
        if (tallyOnly == Tally::kMissing) {
            std::fprintf(stderr, "tavrel-report: %s of %s games missing (%s rom%s)\n", Grouped(games.size()).c_str(),
                         Grouped(gamesInAll).c_str(), Grouped(roms).c_str(), roms == 1 ? "" : "s");
        } else {
            std::fprintf(stderr, "tavrel-report: %s of %s games found (%s file%s)\n", Grouped(games.size()).c_str(),
                         Grouped(gamesInAll).c_str(), Grouped(roms).c_str(), roms == 1 ? "" : "s");
        }
    } else {
        ReportWriter writer(stdout, format, anyDat ? kColumnCount : kListColumnCount);
        ReportSink sink(writer);
        writer.Begin();
        for (const std::string& path : paths) {
            if (!ReportPath(path, sink)) status = 1;
        }
        writer.End();
    }
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "tavrel-report: cannot write the report\n");
        return 1;
    }
    return status;
}
