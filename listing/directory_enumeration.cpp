/*
 * Lists a folder's entries through DirectoryPass objects. Opening a pass reads every name with
 * readdir at once and sorts the names bytewise. It keeps the DIR open, so each Next call can stat
 * its entry relative to that directory's descriptor. Next turns the stat result into attribute
 * flags with AttributesFor and reports any stat error, except for a link to nothing or to itself.
 * One enumerator opens a folder by path; the other reopens a folder it already holds open.
 */
#include "listing/directory_enumeration.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrel {
namespace {

class PosixDirectoryPass : public DirectoryPass {
public:
    // The pass takes ownership of dir and closes it in its destructor.
    PosixDirectoryPass(DIR* dir, std::vector<std::string> names) : dir_(dir), names_(std::move(names)) {}
    int Descriptor() const override { return ::dirfd(dir_); }
    ~PosixDirectoryPass() override { ::closedir(dir_); }

    bool Next(DirectoryEntry* entry) override {
        if (next_ >= names_.size()) return false;
        // Each name is moved out and handed out once, in sorted order; the dot entries that
        // readdir returns are not filtered here.
        entry->name = std::move(names_[next_++]);
        struct stat st {};
        // This stat follows links, so a link reports its target's type.
        const bool failed = ::fstatat(::dirfd(dir_), entry->name.c_str(), &st, 0) != 0;
        entry->error = failed ? errno : 0;
        if (failed && (errno == ENOENT || errno == ELOOP)) {
            // A link to nothing, or to itself, is what it is: no loss.
            struct stat link {};
            if (::fstatat(::dirfd(dir_), entry->name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode)) {
                entry->error = 0;
            }
        }
        // After a failed stat, st stays zeroed and AttributesFor returns the system flag whatever
        // the mode.
        entry->attributes = AttributesFor(st.st_mode, failed, entry->name);
        return true;
    }

private:
    DIR* dir_;
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

}  // namespace

// For example, a regular file with mode 0444 named ".cfg" gets archive, read-only and hidden; a
// failed stat, or anything other than a file or directory, gets only system.
std::uint32_t AttributesFor(unsigned mode, bool statFailed, const std::string& name) {
    std::uint32_t attributes;
    if (statFailed) return kAttrSystem;
    if (S_ISDIR(mode)) {
        attributes = kAttrDirectory;
    } else if (S_ISREG(mode)) {
        attributes = kAttrArchive;
    } else {
        return kAttrSystem;
    }
    if ((mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
    return attributes;
}

namespace {

std::unique_ptr<DirectoryPass> PassOver(DIR* dir) {
    if (dir == nullptr) return nullptr;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return std::make_unique<PosixDirectoryPass>(dir, std::move(names));
}

}  // namespace

std::unique_ptr<DirectoryPass> PosixDirectoryEnumerator::Open(const std::string& folder) {
    // An empty folder name means the root.
    const std::string path = folder.empty() ? std::string("/") : folder;
    return PassOver(::opendir(path.c_str()));
}

std::unique_ptr<DirectoryPass> OpenFolderEnumerator::Open(const std::string&) {
    // Reopening "." through folder_ gives the pass a descriptor of its own, so closedir leaves
    // folder_ open; the folder argument is ignored.
    const int own = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return nullptr;
    DIR* dir = ::fdopendir(own);
    // When fdopendir fails, the new descriptor is closed here and PassOver returns null.
    if (dir == nullptr) ::close(own);
    return PassOver(dir);
}

}  // namespace tavrel
