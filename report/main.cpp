// tavrel-report: the window's listing as text, for scripts, checks and batch
// work; and each image's header explained, checked or corrected.
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "collections/dat_index.h"
#include "listing/analysis_pool.h"
#include "report/dat_loading.h"
#include "report/explain_command.h"
#include "report/fix_command.h"
#include "report/list_command.h"
#include "report/options.h"
#include "report/tally_command.h"

namespace {

using namespace tavrel;

int UsageError(const std::string& message) {
    std::fprintf(stderr, "tavrel-report: %s\nTry 'tavrel-report --help' for more information.\n", message.c_str());
    return 2;
}

// The header modes: each image's page, its check, or its corrected copy.
int HeaderMode(const ReportOptions& options) {
    // Only the three header modes reach this switch, so the default case is --explain. json picks
    // the JSON pages and anything else the text; Conflicts has refused csv and xml with --explain.
    switch (options.mode) {
        case ReportMode::kFixTo:
            // Conflicts guarantees exactly one PATH here, and --fix-to's apply set fixTo.
            return FixToFile(options.paths[0], *options.fixTo);
        case ReportMode::kCheck:
            return ExplainPaths(options.paths, ExplainMode::kCheck, options.recursive);
        default:
            return ExplainPaths(options.paths,
                                options.format == ReportFormat::kJson ? ExplainMode::kJson : ExplainMode::kText,
                                options.recursive);
    }
}

// What is missing is only as true as the PATHs: one that is not there
// would make its whole collection missing.
bool AllPathsThere(const std::vector<std::string>& paths) {
    // Stops at the first PATH that is not there, naming only that one. The empty PATH is skipped,
    // as ListPath takes it for the root folder.
    for (const std::string& path : paths) {
        struct stat st {};
        if (!path.empty() && ::stat(path.c_str(), &st) != 0) {
            std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(path).c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// Always sets reason; "not a folder" is read only when the result is false.
bool IsFolder(const std::string& path, std::string* reason) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    *reason = "not a folder";
    return S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    ReportOptions options;
    std::string error;
    // The parser returns early when --help or --version is seen, before Conflicts runs, so they
    // need no PATH.
    if (!ParseReportOptions(argc, argv, &options, &error)) return UsageError(error);
    if (options.help) {
        std::fputs(ReportUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tavrel-report %s\n", TAVREL_VERSION);
        return 0;
    }
    // Null silences the analysis' diagnostic lines unless --diagnostics is given.
    SetDiagnosticStream(options.diagnostics ? stderr : nullptr);
    ShowDiagnosticSubjects(true);

    int status = 0;
    const bool tally = options.mode == ReportMode::kMissing || options.mode == ReportMode::kHave;
    if (options.mode == ReportMode::kExplain || options.mode == ReportMode::kCheck ||
        options.mode == ReportMode::kFixTo) {
        // Header modes need no DAT, no --fixdat-dir check and no large output buffer.
        status = HeaderMode(options);
    } else {
        // Checked before any listing, so a bad DIR ends the run with status 2 before any work is
        // done.
        if (options.fixdatDir && !IsFolder(*options.fixdatDir, &error)) {
            std::fprintf(stderr, "tavrel-report: %s: --fixdat-dir: %s\n", QuoteName(*options.fixdatDir).c_str(),
                         error.c_str());
            return 2;
        }
        if (tally && !AllPathsThere(options.paths)) return 2;
        // setvbuf must come before any output to stdout, which none of this branch has written
        // yet; the buffer is static so it outlives main while stdout is flushed at exit.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

        DatIndex dats;
        // Whatever status LoadGivenDats leaves is kept by the std::max below; false means a DAT
        // could not be read.
        if (!LoadGivenDats(options.dats, options.diagnostics, &dats, &status)) return 2;
        // Checked after loading, since one --dat FOLDER can give several DATs.
        if (options.xml && dats.Dats().size() > 1) {
            return UsageError("--format xml writes the fixdat of one DAT; with several, --fixdat-dir DIR writes one for each");
        }
        ListingSetup setup;
        // --jobs 0, its default, means one job per core.
        setup.jobs = options.jobs != 0 ? options.jobs : AnalysisPool::MachineSize();
        setup.recursive = options.recursive;
        setup.pathsInNames = options.paths.size() > 1;
        // Null when no --dat was given, so the listing writes the columns without the DAT column.
        setup.dats = options.dats.empty() ? nullptr : &dats;
        const int listed = tally ? ReportTally(options.paths,
                                               {options.mode == ReportMode::kMissing, options.format, options.xml,
                                                options.fixdatDir},
                                               setup)
                                 : ReportRows(options.paths, options.format, setup);
        // The larger status wins, so a 1 from loading the DATs survives a clean listing.
        status = std::max(status, listed);
    }
    // Checked once at the end: a write error anywhere earlier turns into status 1 even when every
    // row was made.
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "tavrel-report: cannot write the report\n");
        return 1;
    }
    return status;
}
