#include "report/fix_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "collections/archive_reader.h"
#include "common/header_explanation.h"
#include "common/report_writer.h"

namespace tavrel {

namespace {

// Larger than any cartridge: a file this size is no image to correct in memory.
constexpr std::uint64_t kLargestImage = 1ull << 30;

int Fail(const std::string& where, const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(where).c_str(), reason.c_str());
    return 1;
}

// Writes `bytes` to a new file `path`; false with errno's reason when it
// exists or cannot be written whole (a part written is removed).
bool WriteNewFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        *error = errno == EEXIST ? "a file of that name is there already; Tavrel never writes over a file"
                                 : std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const int writeError = done == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
    const bool closed = ::close(descriptor) == 0;
    if (writeError != 0 || !closed) {
        *error = std::strerror(writeError != 0 ? writeError : errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int FixToFile(const std::string& image, const std::string& target) {
    HeaderExplanation explanation;
    std::vector<unsigned char> bytes;
    std::string error;
    const bool read = WithRowImage(
        image,
        [&](const ReadOnlyFile& file) {
            if (!ExplainImage(file, image, &explanation)) {
                error = LooksLikeArchive(file)
                            ? "an archive: give the image in it as ARCHIVE#MEMBER (the list's name for it)"
                            : "no cartridge header: \"SEGA\" not found at 0x100 in any of the six layouts";
                return false;
            }
            if (file.Length() > kLargestImage) {
                error = "larger than 1 GiB: no cartridge image to correct";
                return false;
            }
            bytes.resize(static_cast<std::size_t>(file.Length()));
            if (file.ReadAt(0, bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size())) {
                error = "cannot be read whole";
                return false;
            }
            return true;
        },
        &error);
    if (!read) return Fail(image, error);

    // A fix can bring faults to light that it hid (a header moved to where
    // it belongs is read anew): the page is read again on the copy, a few
    // rounds at most, until nothing more can be written. What is said waits
    // until the copy is written: a copy that cannot be written fixed nothing.
    std::size_t fixes = 0;
    std::vector<std::string> said;
    std::vector<std::string> left;
    HeaderExplanation current = explanation;
    for (int round = 0; round < 4; ++round) {
        std::size_t written = 0;
        left.clear();
        for (const auto& [field, fault] : current.Faults()) {
            if (fault->writes.empty()) {
                left.push_back("left  " + field->name + ": " + EscapeTsv(fault->problem.English()) + "\n       needs your choice: " +
                               EscapeTsv(fault->fix.English()));
            } else {
                said.push_back("fixed " + field->name + ": " + EscapeTsv(fault->problem.English()));
                ++written;
            }
        }
        if (written == 0) break;
        fixes += written;
        ApplyFixes(current, &bytes);
        const ReadOnlyFile copy(bytes.data(), bytes.size());
        if (!ExplainImage(copy, target, &current)) {
            return Fail(image, "the corrected copy holds no cartridge header; nothing written");
        }
    }
    // The copy is what was asked for, fixes or none: a Makefile that
    // corrects and then checks finds the file either way.
    if (!WriteNewFile(target, bytes, &error)) return Fail(target, "not written: " + error);
    for (const std::string& line : said) std::printf("%s\n", line.c_str());
    for (const std::string& line : left) std::printf("%s\n", line.c_str());
    if (fixes == 0) {
        std::printf("nothing to fix%s, copied\n", explanation.Faults().empty() ? "" : " that Tavrel can write");
    }
    std::printf("wrote %s (%s bytes, %zu fix%s)\n", target.c_str(), GroupedDigits(bytes.size()).c_str(), fixes,
                fixes == 1 ? "" : "es");
    // A fault that --check stops at and that is the developer's to mend
    // leaves the copy failing: said, and the exit status says so too.
    if (current.Blocked()) {
        std::vector<std::string> blocking;
        for (const auto& [field, fault] : current.Faults()) {
            if (fault->blocking && std::find(blocking.begin(), blocking.end(), field->name) == blocking.end()) {
                blocking.push_back(field->name);
            }
        }
        std::string fields;
        for (const std::string& name : blocking) fields += (fields.empty() ? "" : ", ") + name;
        return Fail(target, "still fails --check (" + fields + "): the faults left above are yours to mend");
    }
    return 0;
}

}  // namespace tavrel
