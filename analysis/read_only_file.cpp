#include "analysis/read_only_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

int RefuseType(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : ENODEV; }

}  // namespace

std::string NotAFileKind(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// The one door through which files are opened. The name is resolved without
// opening the file itself (O_PATH), its type is looked at on that handle, and
// only a regular file is then opened for reading, through the handle (so the
// very inode that was looked at, whatever is renamed or swapped in under
// way). A device, FIFO or socket is never opened for reading.
ReadOnlyFile::ReadOnlyFile(const char* path) : ReadOnlyFile(AT_FDCWD, path) {}

ReadOnlyFile::ReadOnlyFile(int folder, const char* name) {
    const int handle = ::openat(folder, name, O_PATH | O_CLOEXEC);
    if (handle < 0) {
        openError_ = errno;
        return;
    }
    struct stat seen {};
    if (::fstat(handle, &seen) != 0) {
        openError_ = errno;
        ::close(handle);
        return;
    }
    if (!S_ISREG(seen.st_mode)) {
        openError_ = RefuseType(seen);
        ::close(handle);
        return;
    }
    char through[64];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d", handle);
    int fd = ::open(through, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    const int reopenError = errno;
    ::close(handle);
    if (fd < 0) {
        openError_ = reopenError;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        openError_ = ENODEV;
        ::close(fd);
        return;
    }
    fd_ = fd;
    length_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<unsigned char[]> bytes, std::uint64_t length)
    : length_(length), memory_(std::move(bytes)), loaded_(length) {
    if (!memory_) memory_ = std::make_unique<unsigned char[]>(1);  // an empty file
    bytes_ = memory_.get();
}

ReadOnlyFile::ReadOnlyFile(const unsigned char* bytes, std::uint64_t length)
    : length_(length), loaded_(length) {
    static const unsigned char kEmpty = 0;
    bytes_ = bytes != nullptr ? bytes : &kEmpty;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (!IsOpen()) return -1;
    // Nothing past the length taken at the open is read, however the file
    // grows meanwhile; nothing at all (and nothing touched) for no bytes.
    if (offset >= length_ || count == 0) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - offset));
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    if (offset < loaded_) {
        done = static_cast<std::size_t>(std::min<std::uint64_t>(count, loaded_ - offset));
        std::memcpy(out, bytes_ + offset, done);
    }
    if (fd_ < 0) return static_cast<std::int64_t>(done);
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace tavrel
