// Files dropped on the window: analysed at once, replacing the rows when at
// least one is recognised.
#pragma once

#include <string>
#include <vector>

#include "listing/folder_state.h"
#include "listing/row_sink.h"

namespace tavrel {

// Each recognised path becomes a file row with the whole path in column 0.
// When one or more are recognised, the old rows go (at the first one) and
// ListedFolder and PathBoxText are emptied; CurrentFolder is left alone.
// Returns the number of recognised paths.
int HandleDroppedFiles(FolderState& state, RowSink& sink, const std::vector<std::string>& paths);

}  // namespace tavrel
