#include "collections/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <isa-l/crc.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "analysis/read_only_file.h"
#include "collections/archive_budget.h"
#include "collections/gzip_stream.h"
#include "collections/zip_members.h"

// libarchive checks every 7z and zip member against its CRC-32 with zlib's
// crc32(), several times slower than ISA-L's folding routine: in a solid 7z
// it took a quarter of the reading. Defined here, in every program that
// reads archives, this crc32() comes before zlib's wherever a library looks
// the name up (the dynamic linker searches the program first), so those
// checks run at ISA-L's speed. The same function as zlib's, with the same
// answer for a null buffer.
extern "C" unsigned long crc32(unsigned long crc, const unsigned char* bytes, unsigned int count) {
    if (bytes == nullptr) return 0;
    return crc32_gzip_refl(static_cast<std::uint32_t>(crc), bytes, count);
}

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

bool StartsWith(const unsigned char* head, std::size_t size, std::string_view magic, std::size_t at = 0) {
    return size >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
}

// A gzip member header: the magic, deflate (the only method), no reserved
// flag. A copier header that starts with the magic and goes on with zeros
// is no gzip.
bool IsGzip(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "\x1f\x8b\x08") && size > 3 && (head[3] & 0xE0) == 0;
}

// A bzip2 stream: "BZh", the block size, then a block's magic (the digits
// of pi) or the end-of-stream one (those of the square root of pi).
bool IsBzip2(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "BZh") && size >= 10 && head[3] >= '1' && head[3] <= '9' &&
           (std::memcmp(head + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
            std::memcmp(head + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0);
}

// A compressed stream (not an archive format of its own) may hold a tar or
// a single file.
bool IsCompressedStream(const unsigned char* head, std::size_t size) {
    return IsGzip(head, size) || IsBzip2(head, size) ||
           StartsWith(head, size, std::string_view("\xfd" "7zXZ\0", 6));
}

// The one member of a compressed stream is named after the stream: its base
// name without its last extension when that is the compression's.
std::string StreamMemberName(std::string_view archiveName) {
    const std::size_t slash = archiveName.rfind('/');
    std::string base(slash == std::string_view::npos ? archiveName : archiveName.substr(slash + 1));
    const std::string lower = Lower(base);
    for (std::string_view end : {".gz", ".bz2", ".xz"}) {
        if (EndsWith(lower, end)) return base.substr(0, base.size() - end.size());
    }
    return base;
}

// Member names are taken as UTF-8 whatever the process' locale: libarchive
// converts names to the locale's character set, so it is read in a UTF-8
// locale on this thread.
class Utf8Names {
public:
    Utf8Names() {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8);
    }
    ~Utf8Names() {
        if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

std::string EntryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    if (const char* raw = archive_entry_pathname(entry)) return raw;
    return {};
}

// The archive's bytes as libarchive asks for them, through the one open
// file. A gzip stream is inflated here rather than by libarchive, which does
// not check its CRC-32 and length, nor read on past the end of a tar.
class Source {
public:
    Source(const ReadOnlyFile& file, bool gzip) : file_(file) {
        if (gzip) gzip_ = std::make_unique<GzipStream>(file);
    }

    bool gzip() const { return gzip_ != nullptr; }
    // True once a read has failed: what libarchive says after that only
    // repeats the fault.
    bool failed() const { return failed_; }
    // Compressed bytes read so far.
    std::uint64_t consumed() const { return gzip_ ? gzip_->consumed() : consumed_; }

    // The next block; its size, 0 at the end, -1 with `error` set on a fault.
    la_ssize_t Read(const void** block, std::string* error) {
        std::int64_t n = 0;
        if (gzip_) {
            n = gzip_->Read(buffer_, sizeof buffer_, error);
        } else {
            n = file_.ReadAt(offset_, buffer_, kRawBlock);
            if (n < 0) *error = "read error";
            if (n > 0) {
                offset_ += static_cast<std::uint64_t>(n);
                consumed_ += static_cast<std::uint64_t>(n);
            }
        }
        if (n < 0) failed_ = true;
        *block = buffer_;
        return static_cast<la_ssize_t>(n);
    }

    la_int64_t Seek(la_int64_t offset, int whence) {
        const auto length = static_cast<la_int64_t>(file_.Length());
        la_int64_t to = offset;
        if (whence == SEEK_CUR) to += static_cast<la_int64_t>(offset_);
        if (whence == SEEK_END) to += length;
        if (to < 0) return ARCHIVE_FATAL;
        offset_ = static_cast<std::uint64_t>(std::min(to, length));
        return static_cast<la_int64_t>(offset_);
    }

private:
    static constexpr std::size_t kRawBlock = 1 << 16;

    const ReadOnlyFile& file_;
    std::unique_ptr<GzipStream> gzip_;
    std::uint64_t offset_ = 0;
    std::uint64_t consumed_ = 0;
    bool failed_ = false;
    unsigned char buffer_[1 << 18];  // inflated gzip blocks; raw blocks use the first 64 KiB
};

la_ssize_t ReadBlock(archive* a, void* data, const void** block) {
    std::string error;
    const la_ssize_t n = static_cast<Source*>(data)->Read(block, &error);
    if (n < 0) archive_set_error(a, EIO, "%s", error.c_str());
    return n;
}

la_int64_t SeekTo(archive*, void* data, la_int64_t offset, int whence) {
    return static_cast<Source*>(data)->Seek(offset, whence);
}

la_int64_t SkipOver(archive* a, void* data, la_int64_t request) {
    auto* source = static_cast<Source*>(data);
    const la_int64_t from = source->Seek(0, SEEK_CUR);
    const la_int64_t to = SeekTo(a, data, request, SEEK_CUR);
    return to < 0 ? to : to - from;
}

// What libarchive says of a fault, as it is: a method or format it does not
// read is "not supported (Deflate64)", anything else damage.
std::string ErrorText(archive* a, const char* fallback) {
    const char* given = archive_error_string(a);
    if (given == nullptr || *given == '\0') return fallback;
    const std::string text = given;
    if (Lower(text).find("unsupported") != std::string::npos) {
        // "Unsupported ZIP compression method (9: deflate64)"
        const std::size_t open = text.rfind('(');
        const std::size_t colon = text.find(": ", open == std::string::npos ? 0 : open);
        const std::size_t close = text.find(')', colon == std::string::npos ? 0 : colon);
        if (open != std::string::npos && colon != std::string::npos && close != std::string::npos) {
            std::string method = text.substr(colon + 2, close - colon - 2);
            if (method == "deflation-64-bit") method = "Deflate64";  // as zip tools name it
            if (!method.empty()) method[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(method[0])));
            return "not supported (" + method + ")";
        }
        return "not supported: " + text;
    }
    return "damaged: " + text;
}

// Where a zip's end record says it is: found at the end of the file with its
// comment reaching exactly to the end (a zip with bytes in front, such as a
// self-extractor, has one too; a zip cut short has none).
struct ZipEnd {
    bool found = false;
    bool split = false;  // the last part of a zip split over several files
};

ZipEnd FindZipEnd(const ReadOnlyFile& file) {
    constexpr std::size_t kEnd = 22;
    ZipEnd end;
    const std::uint64_t length = file.Length();
    if (length < kEnd) return end;
    // Most end records have no comment: the last 22 bytes tell, else the
    // last 64 KiB.
    for (const std::size_t want : {kEnd, kEnd + 0xFFFF}) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, want));
        std::vector<unsigned char> tail(size);
        if (file.ReadAt(length - size, tail.data(), size) != static_cast<std::int64_t>(size)) return end;
        for (std::size_t at = size - kEnd + 1; at-- > 0;) {
            const unsigned char* p = tail.data() + at;
            if (std::memcmp(p, "PK\x05\x06", 4) == 0 && at + kEnd + (p[20] | p[21] << 8) == size) {
                end.found = true;
                end.split = (p[4] | p[5] << 8) != 0 || (p[6] | p[7] << 8) != 0;
                return end;
            }
        }
        if (size == length) break;
    }
    return end;
}

bool IsZipHead(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "PK\x03\x04") || StartsWith(head, size, "PK\x05\x06");
}

// The first part of a zip split or spanned over several files.
bool IsSplitZipHead(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "PK\x07\x08PK\x03\x04") || StartsWith(head, size, "PK00PK\x03\x04");
}

// Programs that carry a zip after themselves: self-extractors.
// True when the file ends in the end record (without a comment) of the
// last part of a zip split over several files: such a part starts with
// whatever data the part before it left off in, not with a header.
bool EndsAsSplitZip(const ReadOnlyFile& file) {
    constexpr std::size_t kEnd = 22;
    unsigned char end[kEnd];
    if (file.Length() < kEnd || file.ReadAt(file.Length() - kEnd, end, kEnd) != static_cast<std::int64_t>(kEnd)) {
        return false;
    }
    return std::memcmp(end, "PK\x05\x06", 4) == 0 && (end[20] | end[21]) == 0 &&
           ((end[4] | end[5] << 8) != 0 || (end[6] | end[7] << 8) != 0);
}

bool MayCarryZip(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "MZ") || StartsWith(head, size, "\x7f" "ELF") || StartsWith(head, size, "#!");
}

// True when a tar header (its checksum right, not an end block) stands at
// the start of `block`: what tells a tar from a file in a compressed
// stream.
bool IsTarHeader(const unsigned char* block, std::size_t size) {
    if (size < 512) return false;
    unsigned sum = 0;
    bool zero = true;
    for (std::size_t i = 0; i < 512; ++i) {
        sum += i >= 148 && i < 156 ? ' ' : block[i];
        zero = zero && block[i] == 0;
    }
    if (zero) return false;
    unsigned stored = 0;
    std::size_t i = 148;
    while (i < 156 && block[i] == ' ') ++i;
    bool digits = false;
    for (; i < 156 && block[i] >= '0' && block[i] <= '7'; ++i) {
        stored = stored * 8 + (block[i] - '0');
        digits = true;
    }
    return digits && stored == sum;
}

// One archive's reading: members into memory, everything inflated counted
// against the archive's budget, the stop looked at between blocks.
class ArchiveRead {
public:
    ArchiveRead(archive* a, Source& source, const ArchiveCallbacks& callbacks)
        : a_(a), source_(source), callbacks_(callbacks) {}

    // Reads every member, in archive order.
    void Members(std::string_view archiveName) {
        std::string lastFault;  // a member's fault, which the archive's next header may repeat
        for (;;) {
            if (Stopped()) return;
            archive_entry* entry = nullptr;
            const int next = archive_read_next_header(a_, &entry);
            if (next == ARCHIVE_EOF) break;
            if (next == ARCHIVE_FATAL || next == ARCHIVE_RETRY) {
                const std::string fault = ErrorText(a_, "damaged archive");
                if (fault != lastFault && !(source_.failed() && !lastFault.empty())) {
                    callbacks_.problem("", true, fault);
                }
                return;
            }
            if (archive_entry_filetype(entry) != AE_IFREG) continue;
            const bool stream = archive_format(a_) == ARCHIVE_FORMAT_RAW;
            const std::string name = stream ? StreamMemberName(archiveName) : EntryName(entry);
            if (archive_entry_is_encrypted(entry) != 0) {
                callbacks_.problem(name, false, "encrypted");
                if (!PassOver()) return;
                continue;
            }
            const bool sized = archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0;
            const auto declared = sized ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
            if (declared > callbacks_.limits.member) {
                callbacks_.problem(name, false, TooLarge());
                if (!PassOver()) return;
                continue;
            }
            std::unique_ptr<unsigned char[]> bytes;
            std::uint64_t size = 0;
            const std::uint64_t capacity = sized ? declared : std::min<std::uint64_t>(1u << 20, callbacks_.limits.member);
            const Outcome outcome = ReadMember(capacity, &bytes, &size);
            if (outcome == Outcome::kGivenUp) return;
            if (outcome == Outcome::kTooLarge) {
                callbacks_.problem(name, false, TooLarge());
                if (!PassOver()) return;
                continue;
            }
            if (outcome == Outcome::kDamaged) {
                lastFault = ErrorText(a_, "damaged");
                callbacks_.problem(name, false, lastFault);
                continue;  // the next header tells whether the archive reads on
            }
            if (callbacks_.wanted && callbacks_.wanted(bytes.get(), size)) Wanted(callbacks_, budget_, size);
            callbacks_.member(name, std::move(bytes), size);
        }
        // A gzip stream is read to its end, so that its CRC-32 and length
        // are checked also when a tar inside ends before it.
        if (source_.gzip() && !source_.failed()) {
            std::string error;
            const void* block = nullptr;
            for (;;) {
                if (Stopped()) return;
                const la_ssize_t n = source_.Read(&block, &error);
                if (n < 0) {
                    callbacks_.problem("", true, "damaged: " + error);
                    return;
                }
                if (n == 0) break;
                if (!Count(static_cast<std::uint64_t>(n))) return;
            }
        }
    }

private:
    enum class Outcome { kRead, kTooLarge, kDamaged, kGivenUp };

    std::string TooLarge() const { return TooLargeText(callbacks_.limits); }

    bool Stopped() const { return callbacks_.stopped && callbacks_.stopped(); }

    // Counts inflated bytes against the budget; false (the archive named as
    // passed over) once it is spent.
    bool Count(std::uint64_t bytes) {
        const std::string spent = CountInflated(callbacks_, budget_, bytes, source_.consumed());
        if (spent.empty()) return true;
        callbacks_.problem("", true, spent);
        return false;
    }

    // Reads the current member into a buffer of `capacity` bytes, grown only
    // when the member turns out larger than it said.
    Outcome ReadMember(std::uint64_t capacity, std::unique_ptr<unsigned char[]>* bytes, std::uint64_t* size) {
        constexpr std::size_t kBlock = 1 << 20;
        auto buffer = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::uint64_t>(capacity, 1));
        std::uint64_t filled = 0;
        for (;;) {
            if (Stopped()) return Outcome::kGivenUp;
            if (filled == capacity) {
                // Full: the member ends here, or it is larger than it said.
                unsigned char probe;
                const la_ssize_t more = archive_read_data(a_, &probe, 1);
                if (more == 0) break;
                if (more < 0) return Outcome::kDamaged;
                if (!Count(1)) return Outcome::kGivenUp;
                const std::uint64_t limit = callbacks_.limits.member;
                if (capacity >= limit) return Outcome::kTooLarge;
                const std::uint64_t grown = std::min(std::max<std::uint64_t>(capacity * 2, 1 << 16), limit);
                auto larger = std::make_unique_for_overwrite<unsigned char[]>(grown);
                if (filled > 0) std::memcpy(larger.get(), buffer.get(), filled);
                larger[filled++] = probe;
                buffer = std::move(larger);
                capacity = grown;
                continue;
            }
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity - filled, kBlock));
            const la_ssize_t n = archive_read_data(a_, buffer.get() + filled, want);
            if (n == 0) break;
            if (n < 0) return Outcome::kDamaged;
            filled += static_cast<std::uint64_t>(n);
            if (!Count(static_cast<std::uint64_t>(n))) return Outcome::kGivenUp;
        }
        *bytes = std::move(buffer);
        *size = filled;
        return Outcome::kRead;
    }

    // Passes over the rest of the current member: zip and an uncompressed tar
    // seek past it for nothing; anything else has to be inflated, and that
    // is counted. False when the archive was given up.
    bool PassOver() {
        const int format = archive_format(a_) & ARCHIVE_FORMAT_BASE_MASK;
        const bool seekable = !source_.gzip() && archive_filter_code(a_, 0) == ARCHIVE_FILTER_NONE &&
                              (format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_TAR);
        if (seekable) return true;
        for (;;) {
            if (Stopped()) return false;
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(a_, &block, &size, &offset);
            if (status == ARCHIVE_EOF) return true;
            if (status < ARCHIVE_WARN) return true;  // the next header says what is wrong
            if (!Count(size)) return false;
        }
    }

    archive* a_;
    Source& source_;
    const ArchiveCallbacks& callbacks_;
    InflateBudget own_{callbacks_.limits};
    InflateBudget& budget_ = callbacks_.budget != nullptr ? *callbacks_.budget : own_;
};

// What a compressed stream holds: a tar when its first 512 bytes are a tar
// header; nothing when it ends cleanly before its first byte; anything else,
// an image with a zero-filled copier header included, is its one file.
enum class StreamHolds { kTar, kFile, kNothing };

StreamHolds WhatStreamHolds(const ReadOnlyFile& file, bool gzip) {
    const Utf8Names utf8Names;
    auto source = std::make_unique<Source>(file, gzip);
    archive* a = archive_read_new();
    if (!gzip) archive_read_support_filter_all(a);
    archive_read_support_format_raw(a);
    archive_read_support_format_empty(a);
    archive_read_set_callback_data(a, source.get());
    archive_read_set_read_callback(a, ReadBlock);
    unsigned char block[512];
    std::size_t got = 0;
    bool ended = false;  // cleanly, before the block was full
    archive_entry* entry = nullptr;
    if (archive_read_open1(a) == ARCHIVE_OK) {
        const int next = archive_read_next_header(a, &entry);
        ended = next == ARCHIVE_EOF;  // the empty format: nothing in the stream
        while (next == ARCHIVE_OK && got < sizeof block) {
            const la_ssize_t n = archive_read_data(a, block + got, sizeof block - got);
            ended = n == 0;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    archive_read_free(a);
    if (got == 0 && ended) return StreamHolds::kNothing;
    return IsTarHeader(block, got) ? StreamHolds::kTar : StreamHolds::kFile;
}

}  // namespace

bool IsArchiveName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const char* end : {".zip", ".7z", ".gz", ".tar", ".tgz", ".tar.bz2", ".tbz2", ".tar.xz", ".txz"}) {
        if (EndsWith(lower, end)) return true;
    }
    return false;
}

bool LooksLikeArchive(const unsigned char* head, std::size_t size) {
    return StartsWith(head, size, "PK\x03\x04") || StartsWith(head, size, "PK\x05\x06") ||
           StartsWith(head, size, "PK\x07\x08") || StartsWith(head, size, "7z\xbc\xaf\x27\x1c") ||
           IsCompressedStream(head, size) || StartsWith(head, size, "ustar", 257);
}

bool LooksLikeArchive(const ReadOnlyFile& file) {
    unsigned char head[512];
    const std::int64_t n = file.ReadAt(0, head, sizeof head);
    if (n <= 0) return false;
    const auto size = static_cast<std::size_t>(n);
    return LooksLikeArchive(head, size) || IsSplitZipHead(head, size) ||
           (MayCarryZip(head, size) && FindZipEnd(file).found) || EndsAsSplitZip(file);
}

bool IsSplitZipPart(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot < 4 || (path[dot + 1] != 'z' && path[dot + 1] != 'Z')) return false;
    for (std::size_t i = dot + 2; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return false;
    }
    const std::string last = path.substr(0, dot) + (path[dot + 1] == 'Z' ? ".ZIP" : ".zip");
    const ReadOnlyFile zip(last.c_str());
    return zip.IsOpen() && (EndsAsSplitZip(zip) || FindZipEnd(zip).split);
}

std::string MemberRowName(std::string_view archiveName, std::string_view memberName) {
    std::string name(archiveName);
    name += '#';
    name.append(memberName);
    return name;
}

bool ReadArchive(const ReadOnlyFile& file, std::string_view name, const ArchiveCallbacks& callbacks) {
    if (!LooksLikeArchive(file)) return false;
    unsigned char head[512];
    const auto known = static_cast<std::size_t>(file.ReadAt(0, head, sizeof head));
    // A zip split over several files cannot be read from one of them.
    if (IsSplitZipHead(head, known) || (!LooksLikeArchive(head, known) && EndsAsSplitZip(file))) {
        callbacks.problem("", true, "split zip: not read");
        return true;
    }
    const bool zipHead = IsZipHead(head, known);
    const bool zip = zipHead || MayCarryZip(head, known);
    if (zip) {
        const ZipEnd end = FindZipEnd(file);
        if (end.split) {
            callbacks.problem("", true, "split zip: not read");
            return true;
        }
        // Without its end record a zip is read member by member from the
        // start, as far as its local headers go: whatever it held past a
        // fault is not seen.
        if (!end.found) callbacks.problem("", true, "no end record: members read one by one from the start");
        if (zipHead && end.found && ReadZipMembers(file, callbacks) == ZipRead::kRead) return true;
    }

    const Utf8Names utf8Names;
    const bool stream = IsCompressedStream(head, known);
    const StreamHolds holds = stream ? WhatStreamHolds(file, IsGzip(head, known)) : StreamHolds::kFile;
    if (holds == StreamHolds::kNothing) return true;  // an empty stream: no member, no fault
    const bool tar = holds == StreamHolds::kTar;
    auto source = std::make_unique<Source>(file, IsGzip(head, known));
    archive* a = archive_read_new();
    // A gzip is inflated here, its CRC-32 and length checked: libarchive
    // sees what is inside as it is. A gzip inside it is a member of its own
    // (game.bin.gz.gz#game.bin.gz#game.bin), read one level down and checked
    // the same way; libarchive would inflate it unchecked and unnamed.
    if (!source->gzip()) archive_read_support_filter_all(a);
    if (stream) {
        // A compressed stream holds a tar or one file, told by what it
        // holds (a gzip is inflated here: libarchive sees what is inside).
        if (tar) {
            archive_read_support_format_tar(a);
        } else {
            archive_read_support_format_raw(a);
        }
    } else {
        archive_read_support_format_zip(a);
        archive_read_support_format_7zip(a);
        archive_read_support_format_tar(a);
    }
    if (!source->gzip()) {
        archive_read_set_seek_callback(a, SeekTo);
        archive_read_set_skip_callback(a, SkipOver);
    }
    archive_read_set_callback_data(a, source.get());
    archive_read_set_read_callback(a, ReadBlock);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        callbacks.problem("", true, ErrorText(a, "not a readable archive"));
    } else {
        ArchiveRead read(a, *source, callbacks);
        read.Members(name);
    }
    archive_read_free(a);
    return true;
}

}  // namespace tavrel
