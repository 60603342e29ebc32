// A regular file opened for reading only, or a file's bytes already in memory
// (an archive member): the analysis reads both the same way.
//
// Every file is opened through this class. It never asks for write access,
// and it refuses anything that is not a regular file after symbolic links are
// followed (FIFOs, sockets, devices, folders) without ever opening it for
// reading. The length is taken once, at the open; nothing past it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrel {

// What a path that is no regular file is, in words for a message ("a
// folder", "a FIFO (named pipe)", "a character device"); "" for a regular
// file or a path that is not there. Symbolic links are followed.
std::string NotAFileKind(const char* path);

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const char* path);
    // `name` relative to the open folder `folder` (AT_FDCWD for the working
    // folder), so that a path of any length can be reached step by step.
    ReadOnlyFile(int folder, const char* name);
    // The bytes of a file held in memory; always open.
    ReadOnlyFile(std::unique_ptr<unsigned char[]> bytes, std::uint64_t length);
    // The same for bytes the caller keeps while this object lives.
    ReadOnlyFile(const unsigned char* bytes, std::uint64_t length);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0 || bytes_ != nullptr; }
    // The descriptor of a file on disk, -1 for bytes in memory.
    int Descriptor() const { return fd_; }
    // errno of the failed open, 0 when open.
    int OpenError() const { return openError_; }

    // The file's length in bytes when it was opened; 0 when it is not open.
    std::uint64_t Length() const { return length_; }

    // The file's bytes when they are held in memory (an archive member),
    // null for a file on disk.
    const unsigned char* Memory() const { return bytes_ != nullptr && loaded_ == length_ ? bytes_ : nullptr; }

    // Reads up to `count` bytes at `offset`, retrying short reads until the
    // count is reached or the file (or the length taken at the open) ends.
    // Returns the number of bytes read, or -1 when the system reports a read
    // error.
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    int fd_ = -1;
    int openError_ = 0;
    std::uint64_t length_ = 0;
    std::unique_ptr<unsigned char[]> memory_;  // bytes_ when they are this object's own
    const unsigned char* bytes_ = nullptr;
    std::uint64_t loaded_ = 0;  // bytes of the file held at bytes_
};

}  // namespace tavrel
