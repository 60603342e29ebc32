// The rows of an archive: one file row for each member that holds a
// cartridge header, named "archive#member", decoded from the member's bytes in
// memory exactly as the same bytes would be as a loose file.
#pragma once

#include <string>

#include "listing/folder_state.h"
#include "listing/row_sink.h"
#include "listing/scan_worker.h"

namespace tavrel {

class ReadOnlyFile;

// `rowName` names the archive in its rows (its entry name in a listing, its
// whole path in a drop); `path` is its whole path, which names it in
// messages, members as their rows do ("path#member"). Members and archives
// that cannot be read go to `cannotExamine`, or when there is none to the
// diagnostic lines ("Archive Error(...)"). A stop asked for through `cancel`
// is looked at between blocks of the archive. Returns the number of rows
// appended, or -1 when the file is not an archive after all (nothing is then
// reported): it is to be analysed as the file it is.
int AppendArchiveRows(FolderState& state, const ReadOnlyFile& archive, const std::string& rowName,
                      const std::string& path, RowSink& sink, const ProblemReporter& cannotExamine,
                      const CancelFlag* cancel = nullptr);

}  // namespace tavrel
