// tavrel-report's listings: the window's rows for each PATH (a folder as the
// window lists it, a tree with -r, a file or an archive), into a sink.
#pragma once

#include <string>
#include <vector>

#include "common/report_writer.h"
#include "listing/row_sink.h"

namespace tavrel {

class DatIndex;

struct ListingSetup {
    unsigned jobs = 1;
    bool recursive = false;
    // With several PATHs, file rows carry the PATH they were found under, as
    // given, so that two folders' files can be told apart.
    bool pathsInNames = false;
    const DatIndex* dats = nullptr;  // null when no DAT was loaded
};

// The rows of one PATH into `sink`; false when something could not be
// examined (each named on standard error; every row that could be made is
// made).
bool ListPath(const std::string& path, RowSink& sink, const ListingSetup& setup);

// The rows of every PATH as the report (TSV, CSV or JSON) on standard
// output; the exit status.
int ReportRows(const std::vector<std::string>& paths, ReportFormat format, const ListingSetup& setup);

}  // namespace tavrel
