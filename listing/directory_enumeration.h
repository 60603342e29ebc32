// Enumerating a folder's entries, each with an attribute word in the
// Windows bit layout that the listing rules are written against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavrel {

enum EntryAttribute : std::uint32_t {
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrSystem = 4,
    kAttrDirectory = 16,
    kAttrArchive = 32,
};

struct DirectoryEntry {
    std::string name;
    std::uint32_t attributes = 0;
    // errno when the entry could not be examined (no permission, vanished,
    // an I/O error); 0 otherwise, a dangling or looping link included.
    int error = 0;
};

// One pass over a folder's entries.
class DirectoryPass {
public:
    virtual ~DirectoryPass() = default;
    // Delivers the next entry; false when there is none.
    virtual bool Next(DirectoryEntry* entry) = 0;
    // The open folder its entries are relative to, -1 when they are reached
    // by their paths.
    virtual int Descriptor() const { return -1; }
};

class DirectoryEnumerator {
public:
    virtual ~DirectoryEnumerator() = default;
    // Opens a pass over the folder text; nullptr when it cannot be opened.
    virtual std::unique_ptr<DirectoryPass> Open(const std::string& folder) = 0;
};

// The real file system. The empty text names the root; symbolic links are
// followed; entries come in byte order of their names. A directory gets 16,
// a regular file 32, plus 1 without owner write permission and 2 for a name
// that begins with '.'; anything else (FIFO, socket, device, dangling link)
// gets 4 alone, and so does an entry that cannot be examined.
class PosixDirectoryEnumerator : public DirectoryEnumerator {
public:
    std::unique_ptr<DirectoryPass> Open(const std::string& folder) override;
};

// One folder already open (its descriptor stays the caller's): its entries
// are opened relative to it, so that a folder of any depth can be listed.
// The folder text given to Open only names it.
class OpenFolderEnumerator : public DirectoryEnumerator {
public:
    explicit OpenFolderEnumerator(int folder) : folder_(folder) {}
    std::unique_ptr<DirectoryPass> Open(const std::string& folder) override;

private:
    int folder_;
};

// The attribute word for a stat() mode and name.
std::uint32_t AttributesFor(unsigned mode, bool statFailed, const std::string& name);

}  // namespace tavrel
