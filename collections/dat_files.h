// The DAT files a session asks for, read into one index. A load starts from
// the one before it: a file that load read, unchanged on disk since, gives
// its DATs as they were read, so adding a DAT reads only that DAT and
// removing one reads none.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collections/dat_index.h"

namespace tavrel {

// A file as it stood when it was read: the same file, neither replaced
// nor written since, has the same stamp.
struct DatFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool known = false;  // false when the file could not be looked at
    bool operator==(const DatFileStamp&) const = default;
};
DatFileStamp StampOf(const std::string& path);

struct DatFileRead {
    std::string path;
    bool loaded = false;
    Phrase error;          // why it was not loaded, "FILE:LINE: reason"
    DatSaid notes;         // what reading it said
    bool readNow = false;  // read by this load; false: its DATs taken from the load before
    DatFileStamp stamp;
};

struct DatFilesLoad {
    std::shared_ptr<const DatIndex> index;
    std::vector<DatFileRead> files;  // as asked, in order
};

// Loads `paths` in order into one index. From `last` (a load made before,
// or null) a file's DATs are taken as they were read when that load loaded
// it, its stamp is the same, and none of its DATs was left out as one
// already taken (that one may be gone now); every other file is read.
// `done` counts the files done.
DatFilesLoad LoadDatFiles(const std::vector<std::string>& paths, const DatFilesLoad* last,
                          std::atomic<int>* done = nullptr);

}  // namespace tavrel
