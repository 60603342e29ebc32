/*
 * Turns the window program's command-line paths into a start folder, a drop list and DAT files.
 * Each path is looked up once: existing non-folder DAT names are taken out first, then a lone
 * remaining folder becomes the start folder, and anything else goes into the drop, with unreadable
 * paths and folders among several named as problems. AbsolutePath gives every kept path its
 * absolute form without touching the disk.
 */
#include "listing/window_arguments.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "collections/dat_index.h"
#include "listing/folder_state.h"

namespace tavrel {

std::string AbsolutePath(const std::string& path, const std::string& workingFolder) {
    const std::string whole = !path.empty() && path[0] == '/' ? path : workingFolder + "/" + path;
    std::vector<std::string> elements;
    std::size_t begin = 0;
    // Splits at every slash, so an absolute path yields an empty first element. Example:
    // "/a/./../b/" gives "", "a", ".", "..", "b", "" and keeps only "b", so "/b"; a ".." at the
    // root is dropped.
    while (begin <= whole.size()) {
        std::size_t end = whole.find('/', begin);
        if (end == std::string::npos) end = whole.size();
        const std::string element = whole.substr(begin, end - begin);
        if (element == "..") {
            if (!elements.empty()) elements.pop_back();
        } else if (!element.empty() && element != ".") {
            elements.push_back(element);
        }
        begin = end + 1;
    }
    if (elements.empty()) return "/";
    std::string out;
    for (const std::string& element : elements) out += "/" + element;
    return out;
}

WindowArguments ParseWindowArguments(const std::vector<std::string>& paths, const std::string& workingFolder) {
    WindowArguments arguments;
    // DAT files are DATs, not paths: what is left decides whether a folder
    // is listed or a drop taken.
    std::vector<std::string> rest;
    std::vector<int> errors;
    std::vector<bool> folders;
    for (const std::string& path : paths) {
        struct stat info {};
        const bool found = ::stat(path.c_str(), &info) == 0;
        const bool folder = found && S_ISDIR(info.st_mode);
        if (found && !folder && IsDatName(path)) {
            arguments.datFiles.push_back(AbsolutePath(path, workingFolder));
            continue;
        }
        rest.push_back(path);
        // errno is taken here, straight after the failed stat, because later calls could change it
        // before the problem line is written.
        errors.push_back(found ? 0 : errno);
        folders.push_back(folder);
    }
    // The three vectors run in step, so folders[0] belongs to rest[0]. With "games set.dat",
    // set.dat is taken as a DAT and games becomes the start folder, with no drop.
    if (rest.size() == 1 && folders[0]) {
        const std::string folder = AbsolutePath(rest[0], workingFolder);
        if (folder.size() > kFolderTextLimit) {
            arguments.problems.push_back(QuoteName(rest[0]) + ": folder text longer than " + std::to_string(kFolderTextLimit) +
                                         " bytes");
        } else {
            arguments.startFolder = folder;
        }
        return arguments;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        arguments.dropped.push_back(AbsolutePath(rest[i], workingFolder));
        if (errors[i] != 0) {
            arguments.problems.push_back(QuoteName(rest[i]) + ": " + std::strerror(errors[i]));
        } else if (folders[i]) {
            arguments.problems.push_back(QuoteName(rest[i]) + ": not listed: a folder is listed when it is the only path");
        }
    }
    return arguments;
}

}  // namespace tavrel
