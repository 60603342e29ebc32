// A regular file opened for reading only.
//
// Every analysis operation opens its file through this class. It never asks
// for write access, and it refuses anything that is not a regular file after
// symbolic links are followed (FIFOs, sockets, devices, folders), without
// blocking on the open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const char* path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // errno of the failed open, 0 when open.
    int OpenError() const { return openError_; }

    // The file's present length in bytes.
    std::uint64_t Length() const;

    // Reads up to `count` bytes at `offset`, retrying short reads until the
    // count is reached or the file ends. Returns the number of bytes read,
    // or -1 when the system reports a read error.
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    int fd_ = -1;
    int openError_ = 0;
};

}  // namespace tavrel
