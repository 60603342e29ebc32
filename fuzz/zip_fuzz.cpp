// Any bytes as a zip, read both ways: whenever the direct zip reader takes
// a zip and finds nothing wrong in it, libarchive must give the same members
// (names, bytes, order); the two readers never disagree on a zip.
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/read_only_file.h"
#include "collections/zip_members.h"

namespace {

using Members = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

// Aborts, so the fuzzer records the input that breaks a check as a crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads the same bytes with libarchive and keeps only regular-file entries, in archive order. The
// process aborts on an open failure, a null name, a short read, or data past the stated size.
Members ThroughLibarchive(const std::uint8_t* data, std::size_t size) {
    Members members;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    Check(archive_read_open_memory(a, data, size) == ARCHIVE_OK);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* name = archive_entry_pathname_utf8(entry);
        Check(name != nullptr);
        // The buffer is sized from the entry's stated size, and the one-byte read after it must
        // return 0, so an entry may hold no more than it claims.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(archive_entry_size(entry)));
        Check(archive_read_data(a, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size()));
        unsigned char more;
        Check(archive_read_data(a, &more, 1) == 0);
        members.emplace_back(name, std::move(bytes));
    }
    // The loop must end at the end of the archive, not on a warning or an error status.
    Check(status == ARCHIVE_EOF);
    archive_read_free(a);
    return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    // The locale is created once for the process and set on this thread for the UTF-8 name
    // conversion; without C.UTF-8 the thread keeps its current locale.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 != static_cast<locale_t>(nullptr)) ::uselocale(utf8);
    // One spare byte keeps the buffer non-empty for an empty input, while the file is given the
    // real size.
    auto bytes = std::make_unique<unsigned char[]>(size + 1);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    const ReadOnlyFile file(std::move(bytes), size);
    Members direct;
    bool troubled = false;
    ArchiveCallbacks callbacks;
    callbacks.member = [&](const std::string& name, std::unique_ptr<unsigned char[]> member, std::uint64_t length) {
        direct.emplace_back(name, std::vector<unsigned char>(member.get(), member.get() + length));
    };
    // Any problem report, about the archive or a member, marks the read as troubled.
    callbacks.problem = [&](const std::string&, bool, const std::string&) { troubled = true; };
    // Only a clean read with no problem report is compared; every other input passes unchecked.
    if (ReadZipMembers(file, callbacks) == ZipRead::kRead && !troubled) {
        Check(ThroughLibarchive(data, size) == direct);
    }
    return 0;
}
