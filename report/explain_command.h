// tavrel-report --explain and --check: each image's header field by field,
// or only whether its checksum and ROM range hold, for a build to stop on.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

enum class ExplainMode { kText, kJson, kCheck };

// Explains or checks every image the PATHs give: files, archive members,
// and the files of a folder (below it too with `recursive`). A file that
// holds no cartridge header is named on standard error. Returns the exit
// status: 1 when something could not be read or, checking, an image's
// checksum or ROM range is wrong; 0 otherwise.
int ExplainPaths(const std::vector<std::string>& paths, ExplainMode mode, bool recursive);

}  // namespace tavrel
