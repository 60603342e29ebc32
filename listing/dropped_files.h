// Files dropped on the window: analysed at once, replacing the rows when at
// least one is recognised.
#pragma once

#include <string>
#include <vector>

#include "listing/folder_state.h"
#include "listing/row_sink.h"
#include "listing/scan_worker.h"

namespace tavrel {

// Each recognised path becomes a file row with the whole path in column 0.
// When one or more are recognised, the old rows go (at the first one) and
// ListedFolder and PathBoxText are emptied; CurrentFolder is left alone.
// An archive gives a row for each member with a cartridge header, named
// "path#member". Returns the number of rows made. A stop (cancel set to 1) is
// looked at before each path: the path being analysed is always finished,
// and the rows made so far stay. Archive members that cannot be read go to
// `cannotExamine`, or to the diagnostic lines when none is given.
// `withoutHeader`, when given, gets the number of paths that were read and
// gave no row: files without a cartridge header.
int HandleDroppedFiles(FolderState& state, RowSink& sink, const std::vector<std::string>& paths,
                       const CancelFlag* cancel = nullptr, ScanProgress* progress = nullptr,
                       const ProblemReporter& cannotExamine = {}, int* withoutHeader = nullptr);

}  // namespace tavrel
