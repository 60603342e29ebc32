/*
 * Builds a fresh shared index from the given paths in order, recording one DatFileRead per path. A
 * file that the previous load read successfully, whose stamp is unchanged and none of whose DATs
 * that index left out as duplicates, has its DATs copied from the previous index. Every other file
 * is read again with LoadDat. The look-ups are sorted once, at the end.
 */
#include "collections/dat_files.h"

#include <algorithm>
#include <sys/stat.h>

namespace tavrel {

DatFileStamp StampOf(const std::string& path) {
    struct stat st {};
    DatFileStamp stamp;
    // A failed stat leaves the stamp unknown, so the file can never be reused and is always read.
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedSeconds = st.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
    stamp.known = true;
    return stamp;
}

DatFilesLoad LoadDatFiles(const std::vector<std::string>& paths, const DatFilesLoad* last, std::atomic<int>* done) {
    auto index = std::make_shared<DatIndex>();
    DatFilesLoad load;
    for (const std::string& path : paths) {
        DatFileRead file;
        file.path = path;
        file.stamp = StampOf(path);
        const DatFileRead* before = nullptr;
        if (last != nullptr && last->index != nullptr) {
            const auto found = std::find_if(last->files.begin(), last->files.end(),
                                            [&](const DatFileRead& read) { return read.path == path; });
            if (found != last->files.end()) before = &*found;
        }
        if (before != nullptr && before->loaded && file.stamp.known && before->stamp == file.stamp &&
            !last->index->LeftOutAny(path)) {
            index->AddDatsOf(*last->index, path);
            file.loaded = true;
            file.notes = before->notes;
        } else {
            file.readNow = true;
            file.loaded = LoadDat(path, *index, &file.error, &file.notes);
        }
        load.files.push_back(std::move(file));
        if (done != nullptr) ++*done;
    }
    // Copied DATs are added without sorting, so this single sort covers them and the freshly read
    // ones alike.
    index->SortLookups();
    load.index = std::move(index);
    return load;
}

}  // namespace tavrel
