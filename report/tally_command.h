// tavrel-report --missing and --have: what of the DATs the PATHs hold, and
// with --fixdat-dir a fixdat of each DAT that lacks roms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/report_writer.h"
#include "report/list_command.h"

namespace tavrel {

struct TallyRequest {
    bool missing = true;  // --missing; false for --have
    ReportFormat format = ReportFormat::kTsv;
    bool xml = false;     // the missing roms as a fixdat of the one DAT
    std::optional<std::string> fixdatDir;
};

// The games of `setup.dats` missing from (or found in) the PATHs, on
// standard output; a count on standard error. Returns the exit status.
int ReportTally(const std::vector<std::string>& paths, const TallyRequest& request, const ListingSetup& setup);

}  // namespace tavrel
