// Zips read straight from their central directory, each member inflated in
// one call by libdeflate (two to three times zlib's speed) from its
// compressed bytes, which libarchive does not hand out. Only zips whose
// every entry is plainly readable are taken; any other is left to
// libarchive, whole, so that both readers never disagree on a zip.
#pragma once

#include "collections/archive_reader.h"

namespace tavrel {

class ReadOnlyFile;

enum class ZipRead {
    kDeclined,  // nothing reported: the zip is for libarchive to read
    kRead,      // every member given or its problem reported
};

// Takes a zip whose central directory ends the file (no zip64, nothing
// spanned, no comment past it) and whose entries are all stored or deflated,
// unencrypted, regular files or folders, named in ASCII or flagged UTF-8,
// each lying whole in its own place before the directory. Members come in
// the order they lie in the file, as libarchive gives them.
ZipRead ReadZipMembers(const ReadOnlyFile& file, const ArchiveCallbacks& callbacks);

}  // namespace tavrel
