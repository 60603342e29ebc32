// The window program's command line: `tavrel [PATH...]`. DAT files are
// loaded as a dropped DAT is; of the other paths, one folder is the folder
// to start in, and files, or several paths, are taken exactly as a drop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

struct WindowArguments {
    std::optional<std::string> startFolder;  // list this first
    std::vector<std::string> dropped;        // then take these as a drop
    std::vector<std::string> datFiles;       // load and remember these
    std::vector<std::string> problems;       // one line each for standard error
};

// `path` made absolute against `workingFolder`, with "." and empty elements
// dropped and ".." taken lexically, as a shell's cd does. The root is "/".
std::string AbsolutePath(const std::string& path, const std::string& workingFolder);

// Paths that cannot be examined still go into `dropped` (a drop skips them
// without a word) and are also named in `problems`, as are folders among
// several paths, which a drop passes over; a start folder over the
// folder-text limit is refused with a problem line.
WindowArguments ParseWindowArguments(const std::vector<std::string>& paths, const std::string& workingFolder);

}  // namespace tavrel
