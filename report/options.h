// tavrel-report's command line: every option declared once, in one table
// that both reads the arguments and writes the help text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/report_writer.h"

namespace tavrel {

// What the tool is asked to do; one mode at a time.
enum class ReportMode { kRows, kMissing, kHave, kExplain, kCheck, kFixTo };

struct ReportOptions {
    ReportMode mode = ReportMode::kRows;
    ReportFormat format = ReportFormat::kTsv;
    bool xml = false;  // --format xml: a fixdat of the missing games
    bool diagnostics = false;
    bool recursive = false;
    unsigned jobs = 0;  // 0: one per core
    std::vector<std::string> dats;
    std::optional<std::string> fixdatDir;
    std::optional<std::string> fixTo;  // the file --fix-to writes
    std::vector<std::string> paths;
    bool help = false;
    bool version = false;
};

// Reads the arguments; false with the reason in `error` for bad usage
// (an unknown option, a missing or wrong value, modes or options that do
// not go together, no PATH).
bool ParseReportOptions(int argc, char** argv, ReportOptions* options, std::string* error);

// The --help text.
std::string ReportUsage();

}  // namespace tavrel
