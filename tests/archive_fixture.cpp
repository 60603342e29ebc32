/*
 * Builds archives and compressed data for the tests. WriteArchive and Compress go through
 * libarchive's writer, while Deflate and the CRC helpers call zlib directly. TarHeader and
 * MakeDeflatedZip lay out tar and zip headers byte by byte, so tests can make headers libarchive
 * would not write. MakeDeflatedZip expects members already deflated and checksummed with Deflate
 * and Crc32Of, and writes each local header with its data, then the central directory and the end
 * record.
 */
#include "tests/archive_fixture.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrel::testing {

bool WriteArchive(const std::string& path, const std::string& kind, const std::vector<ArchiveMember>& members,
                  const std::string& passphrase) {
    archive* a = archive_write_new();
    bool ok = true;
    // A kind not named here, "7z" or "gz" falls to the last branch and writes a plain tar, so an
    // unknown kind gives a tar rather than failure.
    if (kind == "zip" || kind == "zip-store") {
        ok = archive_write_set_format_zip(a) == ARCHIVE_OK;
        if (kind == "zip-store") ok = ok && archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
        if (!passphrase.empty()) {
            ok = ok && archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
                 archive_write_set_passphrase(a, passphrase.c_str()) == ARCHIVE_OK;
        }
    } else if (kind == "7z" || kind == "7z-store") {
        ok = archive_write_set_format_7zip(a) == ARCHIVE_OK;
        if (kind == "7z-store") ok = ok && archive_write_set_options(a, "7zip:compression=store") == ARCHIVE_OK;
    } else if (kind == "gz") {
        // The raw format carries the member's bytes with no archive structure around them, so the
        // gzip stream holds data but no member name.
        ok = archive_write_set_format_raw(a) == ARCHIVE_OK && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    } else {
        ok = archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
        if (kind == "tar.gz") ok = ok && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
        if (kind == "tar.bz2") ok = ok && archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
        if (kind == "tar.xz") ok = ok && archive_write_add_filter_xz(a) == ARCHIVE_OK;
    }
    // Once a step fails, ok stays false and the member loop stops at its first pass, but the
    // archive is still closed and freed below.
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
    // The close call comes before && ok so it runs even after a failure; its result is folded into
    // what is returned.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

namespace {

// Write callback for archive_write_open: appends each block libarchive hands over to the Bytes
// given as client data and reports all of it written.
la_ssize_t AppendTo(archive*, void* data, const void* buffer, std::size_t size) {
    auto* out = static_cast<Bytes*>(data);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    out->insert(out->end(), bytes, bytes + size);
    return static_cast<la_ssize_t>(size);
}

// Little-endian, as zip stores its fields: Put16(out, 0x1234) pushes 0x34 then 0x12, and Put32
// writes the low half first.
void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

// A filter name other than "gzip", "bzip2" or "xz" adds no filter, so the output is the input
// bytes as given.
Bytes Compress(const std::string& filter, const Bytes& bytes) {
    Bytes out;
    archive* a = archive_write_new();
    archive_write_set_format_raw(a);
    if (filter == "gzip") archive_write_add_filter_gzip(a);
    if (filter == "bzip2") archive_write_add_filter_bzip2(a);
    if (filter == "xz") archive_write_add_filter_xz(a);
    // One byte per last block stops libarchive padding the output to a whole block, so the stream
    // ends where the compressed data ends.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, AppendTo, nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "data");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_write_header(a, entry);
    if (!bytes.empty()) archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

Bytes Deflate(const Bytes& bytes) {
    z_stream z{};
    // Window bits of -15 ask zlib for raw deflate, with no zlib header or trailer, as zip members
    // store it.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound is the most one Z_FINISH call can produce, so a single deflate call fits, and
    // out is trimmed to total_out after it.
    Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<unsigned char*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::uint32_t Crc32Of(const Bytes& bytes) {
    return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::string Crc32Hex(const Bytes& bytes) {
    char text[9];
    // Nine bytes hold eight digits and the null; an empty input has CRC 0 and gives "00000000".
    std::snprintf(text, sizeof text, "%08X", Crc32Of(bytes));
    return text;
}

Bytes TarHeader(const std::string& name, std::uint64_t size) {
    Bytes header(512, 0);
    // Names longer than 100 bytes are cut, and a name of exactly 100 has no null after it.
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    std::memcpy(header.data() + 100, "0000644", 7);
    std::memcpy(header.data() + 108, "0000000", 7);
    std::memcpy(header.data() + 116, "0000000", 7);
    // Eleven octal digits hold sizes below 2^33; 0x20000 becomes "00000400000". Larger sizes set
    // the top bit of byte 124 and store the value big-endian in bytes 128 to 135.
    if (size < (1ull << 33)) {
        std::snprintf(reinterpret_cast<char*>(header.data() + 124), 12, "%011llo",
                      static_cast<unsigned long long>(size));
    } else {
        header[124] = 0x80;
        for (int i = 0; i < 8; ++i) header[135 - i] = static_cast<unsigned char>(size >> (8 * i));
    }
    std::memcpy(header.data() + 136, "00000000000", 11);
    header[156] = '0';
    std::memcpy(header.data() + 257, "ustar\0" "00", 8);
    // The checksum sums all 512 bytes with its own field counted as eight spaces, then is written
    // as six octal digits, a null from snprintf, and a space.
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::snprintf(reinterpret_cast<char*>(header.data() + 148), 8, "%06o", sum);
    header[155] = ' ';
    return header;
}

Bytes MakeDeflatedZip(const std::vector<DeflatedMember>& members, const std::vector<std::uint32_t>& offsets,
                      bool reversed) {
    Bytes zip;
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const DeflatedMember& member = members[i];
        // The directory records where this local header starts, unless offsets gives a value for
        // this index.
        const auto offset = i < offsets.size() ? offsets[i] : static_cast<std::uint32_t>(zip.size());
        Bytes& record = records.emplace_back();
        // One pass writes the shared fields to both the local header in zip and the central
        // record, with central adding its own fields.
        for (Bytes* out : {&zip, &record}) {
            const bool central = out == &record;
            // The central record always uses name and extra; the local header uses localName and
            // localExtra when set, so the two can disagree.
            const std::string& name = central || member.localName.empty() ? member.name : member.localName;
            const Bytes& extra = central || member.localExtra.empty() ? member.extra : member.localExtra;
            Put32(*out, central ? 0x02014b50 : 0x04034b50);
            if (central) Put16(*out, member.madeBy);
            Put16(*out, 20);  // needed
            Put16(*out, member.flags);
            Put16(*out, member.method);
            Put32(*out, 0);  // time and date
            Put32(*out, member.crc);
            // Sizes are written in 32 bits with no zip64 fields, so a size of 4 GiB or more is cut
            // to its low 32 bits.
            Put32(*out, static_cast<std::uint32_t>(member.deflated->size()));
            Put32(*out, static_cast<std::uint32_t>(member.size));
            Put16(*out, static_cast<unsigned>(name.size()));
            Put16(*out, static_cast<unsigned>(extra.size()));
            if (central) {
                Put16(*out, 0);  // comment
                Put16(*out, 0);  // disk
                Put16(*out, 0);  // internal attributes
                Put32(*out, member.attributes);
                Put32(*out, offset);
            }
            out->insert(out->end(), name.begin(), name.end());
            out->insert(out->end(), extra.begin(), extra.end());
        }
        zip.insert(zip.end(), member.deflated->begin(), member.deflated->end());
    }
    // Reversing reorders only the directory records; the offsets inside them still point at their
    // own local headers.
    if (reversed) std::reverse(records.begin(), records.end());
    Bytes directory;
    for (const Bytes& record : records) directory.insert(directory.end(), record.begin(), record.end());
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    // End of central directory record, 22 bytes: disk numbers 0, entry counts for this disk and in
    // all, the directory's size and offset, then a comment length of 0.
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<unsigned>(members.size()));
    Put16(zip, static_cast<unsigned>(members.size()));
    Put32(zip, static_cast<std::uint32_t>(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

}  // namespace tavrel::testing
