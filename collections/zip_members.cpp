#include "collections/zip_members.h"

#include <isa-l/crc.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/read_only_file.h"
#include "analysis/utf8.h"
#include "collections/archive_budget.h"

namespace tavrel {

namespace {

constexpr std::size_t kEndRecord = 22;         // end of central directory, without its comment
constexpr std::size_t kDirectoryEntry = 46;    // central directory entry, without its name, extra and comment
constexpr std::size_t kLocalHeader = 30;       // local file header, without its name and extra
constexpr std::uint64_t kLargestDirectory = 64ull << 20;
constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;

unsigned Get16(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }
std::uint32_t Get32(const unsigned char* p) { return Get16(p) | static_cast<std::uint32_t>(Get16(p + 2)) << 16; }

bool ReadExactly(const ReadOnlyFile& file, std::uint64_t offset, unsigned char* out, std::size_t count) {
    return file.ReadAt(offset, out, count) == static_cast<std::int64_t>(count);
}

// The zip's bytes, each read once: its last 64 KiB (the end record, mostly
// the directory too, and a small zip whole) kept from the first read, the
// rest read from the file where it is asked for.
class ZipBytes {
public:
    explicit ZipBytes(const ReadOnlyFile& file) : file_(file) {}

    const ReadOnlyFile& file() const { return file_; }

    // Reads the tail of `size` bytes; false when it cannot be had.
    bool ReadTail(std::size_t size) {
        tail_.resize(size);
        tailStart_ = file_.Length() - size;
        return ReadExactly(file_, tailStart_, tail_.data(), size);
    }
    const std::vector<unsigned char>& tail() const { return tail_; }
    std::uint64_t tailStart() const { return tailStart_; }

    // `count` bytes at `offset`: where they lie in memory already, else read
    // into `scratch`; null when the file does not give them all.
    const unsigned char* Get(std::uint64_t offset, std::size_t count, std::vector<unsigned char>& scratch) const {
        if (const unsigned char* held = Held(offset, count)) return held;
        scratch.resize(count);
        return ReadExactly(file_, offset, scratch.data(), count) ? scratch.data() : nullptr;
    }

    // The same into `out`, which takes them whole.
    bool Copy(std::uint64_t offset, std::size_t count, unsigned char* out) const {
        const unsigned char* held = Held(offset, count);
        if (held == nullptr) return ReadExactly(file_, offset, out, count);
        if (count > 0) std::memcpy(out, held, count);
        return true;
    }

private:
    // Where the bytes lie in memory (a file held in memory, or the tail).
    const unsigned char* Held(std::uint64_t offset, std::size_t count) const {
        const std::uint64_t length = file_.Length();
        if (offset > length || count > length - offset) return nullptr;
        if (const unsigned char* memory = file_.Memory()) return memory + offset;
        if (offset >= tailStart_ && offset - tailStart_ + count <= tail_.size()) {
            return tail_.data() + (offset - tailStart_);
        }
        return nullptr;
    }

    const ReadOnlyFile& file_;
    std::vector<unsigned char> tail_;
    std::uint64_t tailStart_ = 0;
};

struct Entry {
    std::string name;
    std::uint64_t offset = 0;  // of its local header
    std::uint64_t data = 0;    // of its compressed bytes, once the local header is read
    std::uint32_t crc = 0;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
    unsigned method = 0;
    unsigned flags = 0;
    bool folder = false;
};

// A name as libarchive gives it in a UTF-8 locale: ASCII, or flagged UTF-8
// that is valid. Anything else is for libarchive to convert, as it turns
// backslashes into slashes.
bool PlainName(std::string_view name, bool flaggedUtf8) {
    if (name.empty() || name.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) return false;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!flaggedUtf8) return false;
        const std::size_t length = Utf8SequenceLength(name.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Extra fields that change what libarchive makes of an entry: zip64 sizes,
// Info-ZIP's Unicode path, and the experimental "xl" field that can give a
// file type. False also when the fields do not parse.
bool PlainExtra(const unsigned char* extra, std::size_t size) {
    while (size >= 4) {
        const unsigned tag = Get16(extra);
        const unsigned length = Get16(extra + 2);
        if (tag == 0x0001 || tag == 0x7075 || tag == 0x6c78) return false;
        if (length > size - 4) return false;
        extra += 4 + length;
        size -= 4 + length;
    }
    return size == 0;
}

// Whether the entry is a regular file or a folder, as libarchive would make
// it out; false for anything else (links, devices).
bool Kind(unsigned madeBy, std::uint32_t attributes, const std::string& name, bool* folder) {
    const unsigned system = madeBy >> 8;
    bool isFolder = name.back() == '/';
    if (system == 3) {  // Unix: the mode is in the high half
        const unsigned type = (attributes >> 16) & 0170000;
        if (type == 0040000) {
            isFolder = true;
        } else if (type != 0 && type != 0100000) {
            return false;
        }
    } else if (system == 0) {  // MS-DOS: the folder bit
        // With the read-only bit too, libarchive loses the folder's type
        // and makes it a file: for libarchive to read as it does.
        if ((attributes & 0x11) == 0x11) return false;
        isFolder = isFolder || (attributes & 0x10) != 0;
    } else {
        return false;
    }
    *folder = isFolder;
    return true;
}

// The entries of the central directory ending the file, in the order their
// data lies; empty with false when the zip is not one this reader takes.
bool ReadDirectory(ZipBytes& bytes, std::vector<Entry>* entries, std::uint64_t* consumed) {
    const std::uint64_t length = bytes.file().Length();
    if (length < kEndRecord) return false;
    const auto tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(length, kEndRecord + 0xFFFF));
    if (!bytes.ReadTail(tailSize)) return false;
    const std::vector<unsigned char>& tail = bytes.tail();
    // The end record whose comment reaches exactly to the end of the file.
    std::size_t at = tailSize - kEndRecord + 1;
    const unsigned char* end = nullptr;
    while (at-- > 0) {
        const unsigned char* p = tail.data() + at;
        if (std::memcmp(p, "PK\x05\x06", 4) == 0 && at + kEndRecord + Get16(p + 20) == tailSize) {
            end = p;
            break;
        }
    }
    if (end == nullptr) return false;
    const std::uint64_t endOffset = bytes.tailStart() + static_cast<std::uint64_t>(end - tail.data());
    const unsigned count = Get16(end + 10);
    const std::uint32_t directorySize = Get32(end + 12);
    const std::uint32_t directoryOffset = Get32(end + 16);
    // One disk, no zip64 (whose values stand at all ones), and the directory
    // right before the end record, where its offset says: offsets count from
    // the start of the file.
    if (Get16(end + 4) != 0 || Get16(end + 6) != 0 || Get16(end + 8) != count || count == 0xFFFF ||
        directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF ||
        std::uint64_t{directoryOffset} + directorySize != endOffset || directorySize > kLargestDirectory) {
        return false;
    }
    std::vector<unsigned char> scratch;
    if (endOffset >= 20) {
        const unsigned char* locator = bytes.Get(endOffset - 20, 4, scratch);
        if (locator == nullptr || std::memcmp(locator, "PK\x06\x07", 4) == 0) return false;
    }
    std::vector<unsigned char> directoryBytes;
    std::vector<unsigned char> localBytes;
    const unsigned char* directory = bytes.Get(directoryOffset, directorySize, directoryBytes);
    if (directory == nullptr) return false;
    *consumed = tailSize + directorySize;

    std::size_t pos = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (directorySize - pos < kDirectoryEntry) return false;
        const unsigned char* p = directory + pos;
        if (std::memcmp(p, "PK\x01\x02", 4) != 0) return false;
        const std::size_t nameLength = Get16(p + 28);
        const std::size_t extraLength = Get16(p + 30);
        const std::size_t commentLength = Get16(p + 32);
        if (directorySize - pos - kDirectoryEntry < nameLength + extraLength + commentLength) return false;
        Entry entry;
        entry.flags = Get16(p + 8);
        entry.method = Get16(p + 10);
        entry.crc = Get32(p + 16);
        entry.packed = Get32(p + 20);
        entry.size = Get32(p + 24);
        entry.offset = Get32(p + 42);
        entry.name.assign(reinterpret_cast<const char*>(p + kDirectoryEntry), nameLength);
        const bool utf8 = (entry.flags & 0x0800) != 0;
        // Encrypted (0x01, 0x40) or patch data (0x20): for libarchive.
        if ((entry.flags & 0x0061) != 0 || (entry.method != kStored && entry.method != kDeflated) ||
            entry.packed == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.offset == 0xFFFFFFFF ||
            Get16(p + 34) != 0 || (entry.method == kStored && entry.packed != entry.size) ||
            !PlainName(entry.name, utf8) || !PlainExtra(p + kDirectoryEntry + nameLength, extraLength) ||
            !Kind(Get16(p + 4), Get32(p + 38), entry.name, &entry.folder)) {
            return false;
        }
        entries->push_back(std::move(entry));
        pos += kDirectoryEntry + nameLength + extraLength + commentLength;
    }
    if (pos != directorySize) return false;

    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    // Each entry's local header agrees with the directory, and its data ends
    // before the next entry (or the directory) begins.
    for (std::size_t i = 0; i < entries->size(); ++i) {
        Entry& entry = (*entries)[i];
        const std::uint64_t next = i + 1 < entries->size() ? (*entries)[i + 1].offset : directoryOffset;
        if (entry.offset > next || next - entry.offset < kLocalHeader + entry.name.size()) return false;
        const unsigned char* header = bytes.Get(entry.offset, kLocalHeader, scratch);
        if (header == nullptr) return false;
        const std::size_t nameLength = Get16(header + 26);
        const std::size_t extraLength = Get16(header + 28);
        if (std::memcmp(header, "PK\x03\x04", 4) != 0 || Get16(header + 6) != entry.flags ||
            Get16(header + 8) != entry.method || nameLength != entry.name.size()) {
            return false;
        }
        // Sizes and CRC in the local header are the directory's, or zero (as
        // where a descriptor follows the data); libarchive warns of others.
        const auto agrees = [](std::uint32_t local, std::uint32_t central) { return local == 0 || local == central; };
        if (!agrees(Get32(header + 14), entry.crc) || !agrees(Get32(header + 18), entry.packed) ||
            !agrees(Get32(header + 22), entry.size)) {
            return false;
        }
        entry.data = entry.offset + kLocalHeader + nameLength + extraLength;
        if (entry.data > next || next - entry.data < entry.packed) return false;
        // Its own name and extra fields, which libarchive reads too.
        const unsigned char* local = bytes.Get(entry.offset + kLocalHeader, nameLength + extraLength, localBytes);
        if (local == nullptr || std::memcmp(local, entry.name.data(), nameLength) != 0 ||
            !PlainExtra(local + nameLength, extraLength)) {
            return false;
        }
        *consumed += kLocalHeader + nameLength + extraLength;
    }
    return true;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Reads one member into `bytes` (its declared size), checked against its
// CRC-32; empty when it reads, else what is wrong, as libarchive words it
// where it says the same. `packed` is a buffer kept between members.
std::string ReadMember(const ZipBytes& zip, const Entry& entry, libdeflate_decompressor* inflater,
                       std::vector<unsigned char>& packed, unsigned char* bytes) {
    if (entry.method == kStored) {
        if (!zip.Copy(entry.data, entry.size, bytes)) return "damaged: read error";
    } else {
        const unsigned char* in = zip.Get(entry.data, entry.packed, packed);
        if (in == nullptr) return "damaged: read error";
        std::size_t used = 0;
        std::size_t out = 0;
        const libdeflate_result result =
            libdeflate_deflate_decompress_ex(inflater, in, entry.packed, bytes, entry.size, &used, &out);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return "damaged: ZIP member larger than it says";
        if (result != LIBDEFLATE_SUCCESS) return "damaged: ZIP decompression failed";
        if (out != entry.size) return "damaged: ZIP member smaller than it says";
        if (used != entry.packed) {
            return "damaged: ZIP compressed data is wrong size (read " + std::to_string(used) + ", expected " +
                   std::to_string(entry.packed) + ")";
        }
    }
    const std::uint32_t crc = crc32_gzip_refl(0, bytes, entry.size);
    if (crc != entry.crc) {
        char text[64];
        std::snprintf(text, sizeof text, "damaged: ZIP bad CRC: 0x%x should be 0x%x", crc, entry.crc);
        return text;
    }
    return {};
}

}  // namespace

ZipRead ReadZipMembers(const ReadOnlyFile& file, const ArchiveCallbacks& callbacks) {
    ZipBytes zip(file);
    std::vector<Entry> entries;
    std::uint64_t consumed = 0;
    if (!ReadDirectory(zip, &entries, &consumed)) return ZipRead::kDeclined;

    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return ZipRead::kDeclined;
    InflateBudget own(callbacks.limits);
    InflateBudget& budget = callbacks.budget != nullptr ? *callbacks.budget : own;
    std::vector<unsigned char> packed;
    for (const Entry& entry : entries) {
        if (callbacks.stopped && callbacks.stopped()) return ZipRead::kRead;
        if (entry.folder) continue;
        if (entry.size > callbacks.limits.member) {
            callbacks.problem(entry.name, false, TooLargeText(callbacks.limits));
            continue;
        }
        consumed += entry.packed;
        if (const std::string spent = CountInflated(callbacks, budget, entry.size, consumed); !spent.empty()) {
            callbacks.problem("", true, spent);
            return ZipRead::kRead;
        }
        auto bytes = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::uint32_t>(entry.size, 1));
        if (const std::string fault = ReadMember(zip, entry, inflater.get(), packed, bytes.get()); !fault.empty()) {
            callbacks.problem(entry.name, false, fault);
            continue;
        }
        if (callbacks.wanted && callbacks.wanted(bytes.get(), entry.size)) Wanted(callbacks, budget, entry.size);
        callbacks.member(entry.name, std::move(bytes), entry.size);
    }
    return ZipRead::kRead;
}

}  // namespace tavrel
