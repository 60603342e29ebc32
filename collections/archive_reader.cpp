#include "collections/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "analysis/read_only_file.h"

namespace tavrel {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A .gz that is not a compressed tar holds one member without a name.
bool IsPlainGzip(std::string_view name) {
    const std::string lower = Lower(name);
    return EndsWith(lower, ".gz") && !EndsWith(lower, ".tar.gz");
}

// libarchive reads the archive through the one open file.
struct Reader {
    const ReadOnlyFile* file;
    std::uint64_t offset = 0;
    unsigned char buffer[1 << 16];
};

la_ssize_t ReadBlock(archive* a, void* data, const void** block) {
    auto* reader = static_cast<Reader*>(data);
    const std::int64_t n = reader->file->ReadAt(reader->offset, reader->buffer, sizeof reader->buffer);
    if (n < 0) {
        archive_set_error(a, EIO, "read error");
        return -1;
    }
    reader->offset += static_cast<std::uint64_t>(n);
    *block = reader->buffer;
    return n;
}

la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence) {
    auto* reader = static_cast<Reader*>(data);
    const auto length = static_cast<la_int64_t>(reader->file->Length());
    la_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<la_int64_t>(reader->offset);
    if (whence == SEEK_END) to += length;
    if (to < 0) return ARCHIVE_FATAL;
    reader->offset = static_cast<std::uint64_t>(std::min(to, length));
    return static_cast<la_int64_t>(reader->offset);
}

la_int64_t Skip(archive* a, void* data, la_int64_t request) {
    auto* reader = static_cast<Reader*>(data);
    const la_int64_t from = static_cast<la_int64_t>(reader->offset);
    return Seek(a, data, request, SEEK_CUR) - from;
}

std::string ErrorText(archive* a, const char* fallback) {
    const char* text = archive_error_string(a);
    return text != nullptr && *text != '\0' ? std::string("damaged: ") + text : std::string(fallback);
}

}  // namespace

bool IsArchiveName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const char* end : {".zip", ".7z", ".gz", ".tar", ".tgz", ".tar.bz2", ".tbz2", ".tar.xz", ".txz"}) {
        if (EndsWith(lower, end)) return true;
    }
    return false;
}

std::string MemberRowName(std::string_view archiveName, std::string_view memberPath) {
    std::string name(archiveName);
    name += '#';
    if (IsPlainGzip(archiveName)) {
        const std::size_t slash = archiveName.rfind('/');
        const std::string_view base = slash == std::string_view::npos ? archiveName : archiveName.substr(slash + 1);
        name.append(base.substr(0, base.size() - 3));
    } else {
        name.append(memberPath);
    }
    return name;
}

void ReadArchive(const ReadOnlyFile& archiveFile, std::string_view name, const ArchiveCallbacks& callbacks) {
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    if (IsPlainGzip(name)) {
        archive_read_support_format_raw(a);
    } else {
        archive_read_support_format_zip(a);
        archive_read_support_format_7zip(a);
        archive_read_support_format_tar(a);
    }
    auto reader = std::make_unique<Reader>();
    reader->file = &archiveFile;
    archive_read_set_callback_data(a, reader.get());
    archive_read_set_read_callback(a, ReadBlock);
    archive_read_set_seek_callback(a, Seek);
    archive_read_set_skip_callback(a, Skip);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        callbacks.problem("", ErrorText(a, "not a readable archive"));
        archive_read_free(a);
        return;
    }
    std::string lastFault;  // a member's fault, which the archive's next header may repeat
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(a, &entry);
        if (next == ARCHIVE_EOF) break;
        if (next == ARCHIVE_FATAL || next == ARCHIVE_RETRY) {
            const std::string fault = ErrorText(a, "damaged archive");
            if (fault != lastFault) callbacks.problem("", fault);
            break;
        }
        const char* pathText = archive_entry_pathname(entry);
        const std::string path = pathText != nullptr ? pathText : "";
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        if (archive_entry_is_encrypted(entry) != 0) {
            callbacks.problem(path, "encrypted");
            continue;
        }
        if (archive_entry_size_is_set(entry) != 0 &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > kArchiveMemberLimit) {
            callbacks.problem(path, "larger than 64 MiB, passed over");
            continue;
        }
        // Read whole; a member that turns out larger than the limit (its size
        // unknown beforehand) or that fails is passed over.
        std::uint64_t capacity = archive_entry_size_is_set(entry) != 0
                                     ? static_cast<std::uint64_t>(archive_entry_size(entry))
                                     : std::uint64_t{1} << 20;
        auto bytes = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::uint64_t>(capacity, 1));
        std::uint64_t size = 0;
        std::string fault;
        for (;;) {
            if (size == capacity) {
                if (capacity >= kArchiveMemberLimit) {
                    unsigned char probe;
                    const la_ssize_t more = archive_read_data(a, &probe, 1);
                    if (more > 0) fault = "larger than 64 MiB, passed over";
                    else if (more < 0) fault = ErrorText(a, "damaged");
                    break;
                }
                const std::uint64_t grown = std::min<std::uint64_t>(std::max<std::uint64_t>(capacity * 2, 1 << 16),
                                                                    kArchiveMemberLimit);
                auto larger = std::make_unique_for_overwrite<unsigned char[]>(grown);
                if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
                bytes = std::move(larger);
                capacity = grown;
            }
            const la_ssize_t n = archive_read_data(a, bytes.get() + size, static_cast<std::size_t>(capacity - size));
            if (n == 0) break;
            if (n < 0) {
                fault = ErrorText(a, "damaged");
                break;
            }
            size += static_cast<std::uint64_t>(n);
        }
        if (!fault.empty()) {
            // The next header passes over what is left of the member.
            callbacks.problem(path, fault);
            lastFault = fault;
            continue;
        }
        callbacks.member(path, std::move(bytes), size);
    }
    archive_read_free(a);
}

}  // namespace tavrel
