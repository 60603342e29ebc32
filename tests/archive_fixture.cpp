#include "tests/archive_fixture.h"

#include <archive.h>
#include <archive_entry.h>

namespace tavrel::testing {

bool WriteArchive(const std::string& path, const std::string& kind, const std::vector<ArchiveMember>& members,
                  const std::string& passphrase) {
    archive* a = archive_write_new();
    bool ok = true;
    if (kind == "zip" || kind == "zip-store") {
        ok = archive_write_set_format_zip(a) == ARCHIVE_OK;
        if (kind == "zip-store") ok = ok && archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
        if (!passphrase.empty()) {
            ok = ok && archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
                 archive_write_set_passphrase(a, passphrase.c_str()) == ARCHIVE_OK;
        }
    } else if (kind == "7z") {
        ok = archive_write_set_format_7zip(a) == ARCHIVE_OK;
    } else if (kind == "gz") {
        ok = archive_write_set_format_raw(a) == ARCHIVE_OK && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    } else {
        ok = archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
        if (kind == "tar.gz") ok = ok && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
        if (kind == "tar.bz2") ok = ok && archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
        if (kind == "tar.xz") ok = ok && archive_write_add_filter_xz(a) == ARCHIVE_OK;
    }
    ok = ok && archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (const ArchiveMember& member : members) {
        if (!ok) break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && !member.bytes.empty()) {
            ok = archive_write_data(a, member.bytes.data(), member.bytes.size()) ==
                 static_cast<la_ssize_t>(member.bytes.size());
        }
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

}  // namespace tavrel::testing
