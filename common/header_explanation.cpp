/*
 * Explains a cartridge image's 256-byte header at ROM offset 0x100 field by field, for a page, a
 * plain-text report and JSON. ExplainHeader first reads the image once as the console runs it,
 * getting its size, word sum, closing run and mirrored halves. A Builder then adds each field with
 * its bytes, the file offsets where they lie in the layout, and faults whose remedies may carry
 * exact file writes. The 32X fields, the one-byte-shifted header and CD headers are handled last,
 * and the last two may clear every earlier fault. FileOffsetOf maps ROM offsets to file offsets
 * for every layout, ApplyFixes copies the faults' writes into a file's bytes, and WithRowImage
 * opens a path either as a file or as a member of an archive named before a "#".
 */
#include "common/header_explanation.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "analysis/code_tables.h"
#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "collections/dat_verdict.h"
#include "collections/plain_image.h"
#include "common/code_page_932.h"
#include "common/report_writer.h"

namespace tavrel {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf truncates anything longer than 511 characters to fit the buffer.
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Grouped(std::uint64_t count) { return GroupedDigits(count); }

// Numbers as the page writes them, in every language.
std::string Hex(std::uint64_t value) { return Format("0x%llX", static_cast<unsigned long long>(value)); }
// Fixed widths with leading zeros: Hex2(0x1F) gives "0x1F" and Hex8(0x3FFFFF) gives "0x003FFFFF",
// while Hex keeps no padding.
std::string Hex2(unsigned value) { return Format("0x%02X", value); }
std::string Hex4(unsigned value) { return Format("0x%04X", value); }
std::string Hex8(std::uint32_t value) { return Format("0x%08X", value); }

// "A, B, C" as the reader's language joins a list.
Phrase Listed(const std::vector<Phrase>& items) {
    // Folds left through the translated "%1, %2" pattern, so A, B, C becomes ((A, B), C) and each
    // language's separator is used at every join; an empty list gives an empty phrase.
    if (items.empty()) return {};
    Phrase list = items.front();
    for (std::size_t i = 1; i < items.size(); ++i) {
        list = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1, %2"), {list, items[i]});
    }
    return list;
}

std::string HexBytes(const unsigned char* bytes, std::size_t count) {
    std::string text;
    // Space-separated two-digit uppercase hex, e.g. the bytes 0xD2 0xC2 give "D2 C2"; a count of
    // zero gives an empty string.
    for (std::size_t i = 0; i < count; ++i) text += Format(i == 0 ? "%02X" : " %02X", bytes[i]);
    return text;
}

std::uint32_t BigEndian(const unsigned char* bytes) {
    // Reads four bytes most significant first, the order in which the header stores its longs: 00
    // FF 00 00 gives 0x00FF0000.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// These are the three layouts whose file starts with a copier header of kAddedHeaderSize bytes
// before the ROM data; every file offset in them is shifted by that size.
bool HasAddedHeader(int layout) {
    return layout == kLayoutBinAddedHeader || layout == kLayoutSmdAddedHeader || layout == kLayoutMdAddedHeader;
}

// Every layout except the two plain ones splits even and odd ROM bytes into separate places in the
// file, as FileOffsetOf shows.
bool IsSplit(int layout) { return layout != kLayoutBinNoHeader && layout != kLayoutBinAddedHeader; }

// Where ROM bytes [from, from + size) lie in the file, in words.
Phrase FileRuns(std::uint32_t from, std::uint32_t size, int layout, std::uint64_t length) {
    // In a plain layout, or for a single byte, the range is one run from one offset. Otherwise the
    // range's first even and first odd ROM offsets are named, e.g. a field at 0x18E gives the file
    // offsets of 0x18E (even) and 0x18F (odd).
    if (!IsSplit(layout) || size == 1) {
        return Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "file offset %1"), {Hex(FileOffsetOf(from, layout, length))});
    }
    const std::uint32_t even = from % 2 == 0 ? from : from + 1;
    const std::uint32_t odd = from % 2 == 1 ? from : from + 1;
    return Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "file offsets %1 (its bytes at even ROM offsets) and %2 (odd)"),
                      {Hex(FileOffsetOf(even, layout, length)), Hex(FileOffsetOf(odd, layout, length))});
}

// "write D2 C2 at ROM offset 0x18E (file offset 0x18E in this layout)"; in
// a layout that splits the bytes, each byte's own file offset.
Phrase WriteAt(const std::vector<unsigned char>& bytes, std::uint32_t romOffset, int layout, std::uint64_t length,
               const Phrase& note = {}) {
    const std::string hex = HexBytes(bytes.data(), bytes.size());
    const Phrase write =
        note.empty() ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write %1 at ROM offset %2"), {hex, Hex(romOffset)})
                     : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write %1 (%2) at ROM offset %3"),
                                  {hex, note, Hex(romOffset)});
    // A plain layout keeps ROM bytes in order, so one file offset covers the whole write; a split
    // layout lists each byte with its own file offset instead.
    if (!IsSplit(layout)) {
        return Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1 (file offset %2 in this layout)"),
                          {write, Hex(FileOffsetOf(romOffset, layout, length))});
    }
    std::vector<Phrase> places;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        places.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1 at file offset %2"),
                                    {Format("%02X", bytes[i]),
                                     Hex(FileOffsetOf(romOffset + static_cast<std::uint32_t>(i), layout, length))}));
    }
    return Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1; this layout splits them: %2"), {write, Listed(places)});
}

// Big-endian bytes of a long, the order in which the header stores its addresses: 0x003FFFFF gives
// 00 3F FF FF.
std::vector<unsigned char> BytesOf(std::uint32_t value) {
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// The first byte of a text field that code page 932 does not read as text
// (a control byte, a lead byte without its second, an unassigned byte), or
// -1. A field ends at its first zero byte.
int FirstUnreadable(const unsigned char* bytes, std::size_t size) {
    // The field's text ends at its first zero byte, so nothing after the zero is checked and an
    // all-zero field reads as fine.
    std::size_t end = 0;
    while (end < size && bytes[end] != 0) ++end;
    for (std::size_t i = 0; i < end;) {
        const unsigned char c = bytes[i];
        // A zero cannot reach this point, so this catches the control bytes 0x01 to 0x1F and DEL.
        if (c < 0x20 || c == 0x7F) return static_cast<int>(i);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead) {
            // A lead byte that is the field's last text byte has no second byte to pair with.
            if (i + 1 >= end) return static_cast<int>(i);
            // The pair goes through the shared table; an unassigned pair decodes to U+FFFD and is
            // reported at its lead byte's index.
            const std::u32string pair = DecodeCodePage932(std::string_view(reinterpret_cast<const char*>(bytes + i), 2));
            if (pair.size() != 1 || pair[0] == U'\uFFFD') return static_cast<int>(i);
            i += 2;
            continue;
        }
        // These single bytes are those the decoder maps to U+0080 or to private-use points rather
        // than to text, so they are flagged as unreadable.
        if (c == 0x80 || c == 0xA0 || c >= 0xFD) return static_cast<int>(i);
        ++i;
    }
    return -1;
}

// Decodes all `size` bytes, zeros included, so a zero inside a field reaches the quoted text; the
// text report escapes it later through EscapeTsv.
std::string QuotedText(const unsigned char* bytes, std::size_t size) {
    std::string quoted = "\"";
    quoted += CodePage932ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size));
    quoted += '"';
    return quoted;
}

// Returns true for a size of zero, since no byte differs.
bool AllOf(const unsigned char* bytes, std::size_t size, unsigned char value) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

// Exactly one byte takes its own singular phrase so that each translation can word it; any other
// count, 0 included, is grouped by GroupedDigits.
Phrase BytesText(std::uint64_t count) {
    return count == 1 ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "1 byte"))
                      : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1 bytes"), {GroupedDigits(count)});
}

// The image as the console runs it, from one pass over its plain bytes: its
// size, the 16-bit word sum from ROM offset 0x200 to its end (a lone last
// byte as a word's high byte, its low byte 0x00), and how it ends.
struct ImageAsItRuns {
    // The bytes ForEachPlainPiece delivered; in SMD and MD layouts this can be below the file's
    // data length, which sizeNote then explains.
    std::uint64_t size = 0;
    // Wraps modulo 65536 and is compared directly with the big-endian checksum stored at ROM
    // 0x18E.
    std::uint16_t sum = 0;
    int lastValue = -1;        // the byte value of the closing run
    std::uint64_t lastRun = 0;  // its length
    bool mirrored = false;     // the second half repeats the first
};

// The size ForEachPlainPiece gives, known before the pass.
std::uint64_t PlainSize(std::uint64_t fileLength, int layout) {
    // SMD layouts drop a trailing partial block and MD layouts drop a trailing odd byte, e.g. SMD
    // data of two and a half blocks gives exactly two blocks; data shorter than the copier header
    // gives 0.
    const std::uint64_t start = HasAddedHeader(layout) ? kAddedHeaderSize : 0;
    const std::uint64_t data = fileLength > start ? fileLength - start : 0;
    if (layout == kLayoutSmdNoHeader || layout == kLayoutSmdAddedHeader) return data / kSmdBlockSize * kSmdBlockSize;
    if (layout == kLayoutMdNoHeader || layout == kLayoutMdAddedHeader) return data / 2 * 2;
    return data;
}

// The pass feeds three things at once: the two half CRCs used to test mirroring, the split high
// and low byte totals used for the checksum, and the run tracker for the image's closing bytes.
ImageAsItRuns ReadImageAsItRuns(const ReadOnlyFile& file, int layout) {
    ImageAsItRuns image;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint64_t position = 0;
    // Halves compared by their CRC-32s, for images of 64 KiB and more.
    const std::uint64_t expected = PlainSize(file.Length(), layout);
    // Mirroring is tested only for an even size of 64 KiB or more; otherwise half stays 0 and no
    // CRC work is done. For example, 0x100000 bytes give a half of 0x80000.
    const std::uint64_t half = expected % 2 == 0 && expected >= 0x10000 ? expected / 2 : 0;
    std::uint32_t halves[2] = {0, 0};
    image.size = ForEachPlainPiece(file, layout, [&](const unsigned char* bytes, std::size_t count) {
        if (half != 0) {
            // A piece may straddle the midpoint. Its leading `first` bytes feed the first half's
            // CRC and the rest feed the second's, e.g. a 0x1000-byte piece at position 0x7F800
            // with a half of 0x80000 splits 0x800 and 0x800.
            const std::uint64_t first = position < half ? std::min<std::uint64_t>(count, half - position) : 0;
            if (first > 0) halves[0] = Crc32Update(bytes, static_cast<std::int64_t>(first), halves[0]);
            if (first < count) {
                halves[1] = Crc32Update(bytes + first, static_cast<std::int64_t>(count - first), halves[1]);
            }
        }
        for (std::size_t i = 0; i < count; ++i, ++position) {
            // From ROM offset 0x200 on, even positions add to the high-byte total and odd ones to
            // the low-byte total. An odd-sized image's last byte therefore lands in `high` with no
            // partner, which is a word whose low byte is 0x00.
            if (position >= 0x200) (position % 2 == 0 ? high : low) += bytes[i];
            // lastValue starts at -1, which no byte value equals, so the first byte starts a run
            // of 1.
            if (bytes[i] == image.lastValue) {
                ++image.lastRun;
            } else {
                image.lastValue = bytes[i];
                image.lastRun = 1;
            }
        }
    });
    // Shifting the high total and adding the low total, then cutting to 16 bits, equals summing
    // the words modulo 65536: the words 0x1234 and 0x0102 give high 0x13 and low 0x36, so the sum
    // is 0x1336.
    image.sum = static_cast<std::uint16_t>((high << 8) + low);
    // Mirroring also requires the pass to have delivered the predicted size, so a short read never
    // compares partial halves.
    image.mirrored = half != 0 && image.size == expected && halves[0] == halves[1];
    return image;
}

// How the image ends: a run of one byte value at its end, from where.
Phrase Padding(const ImageAsItRuns& image) {
    // Only a closing run of 256 or more equal bytes counts as padding, and a shorter tail is taken
    // as program data; ExplainHeader applies the same threshold to paddingFrom.
    if (image.lastValue < 0 || image.lastRun < 256) return {};
    return Phrase::Of(
        QT_TRANSLATE_NOOP("HeaderExplanation", "the program is followed by %1 bytes of %2 from ROM offset %3 to the end"),
        {Grouped(image.lastRun), Hex2(static_cast<unsigned>(image.lastValue)), Hex(image.size - image.lastRun)});
}

bool KnownLetter(const CodeName* table, std::size_t count, char letter) {
    for (std::size_t i = 0; i < count; ++i) {
        // Matches only one-letter codes; an entry whose code has a second character is skipped
        // even if its first letter matches.
        if (table[i].code[0] == letter && table[i].code[1] == '\0') return true;
    }
    return false;
}

// The work RAM as the 68000 sees it: its address bus has 24 lines, so the
// top byte of an address is not decoded (0xFFFF0000 is 0x00FF0000).
constexpr std::uint32_t Bus(std::uint32_t address) { return address & 0x00FFFFFF; }

// A header whose fields all start one byte late (a byte lost before it, or
// one inserted at its start): "SEGA" and the work RAM range stand one byte
// on from where they belong, and not where they belong.
bool ShiftedByOne(const unsigned char* header) {
    // Offsets here are relative to the header's start at ROM 0x100, so 0xA8 is ROM 0x1A8.
    const auto be = [&](std::size_t at) { return BigEndian(header + at); };
    const bool ramHere = Bus(be(0xA8)) == 0x00FF0000 && Bus(be(0xAC)) == 0x00FFFFFF;
    const bool ramLate = Bus(be(0xA9)) == 0x00FF0000 && Bus(be(0xAD)) == 0x00FFFFFF;
    // All three tests are needed. "SEGA" at 0x101 alone may be the " SEGA" form the boot ROM
    // accepts, so the header counts as shifted only when the RAM range is also wrong in place and
    // right one byte on.
    return std::memcmp(header + 1, "SEGA", 4) == 0 && !ramHere && ramLate;
}

// Collects header fields in the order they are added and reads their bytes from a copy of ROM
// 0x100 to 0x3FF. It turns remedies given as ROM bytes into file writes for the layout, which
// keeps a fault's wording and its writes in step.
class Builder {
public:
    // The header's bytes as located, and the ROM bytes after it up to
    // 0x3FF (a 32X image's second header) as the layout holds them.
    Builder(const ReadOnlyFile& file, int layout, const RomHeader& header) : file_(file), layout_(layout) {
        // The 256 header bytes fill bytes_[0] to bytes_[0xFF], which is ROM 0x100 to 0x1FF, and
        // each later ROM byte goes to rom - 0x100.
        std::memcpy(bytes_, &header, sizeof header);
        // Reads byte by byte because split layouts scatter consecutive ROM bytes. It stops at the
        // first byte past the file's end or the first failed read, so readTo_ ends a contiguous
        // known stretch and everything after it stays zero.
        for (std::uint32_t rom = 0x200; rom < 0x400; ++rom) {
            const std::uint64_t at = FileOffsetOf(rom, layout, file.Length());
            if (at >= file.Length() || file.ReadAt(at, bytes_ + (rom - 0x100), 1) != 1) break;
            readTo_ = rom + 1;
        }
    }
    // Whether the image holds ROM bytes up to `romEnd` (exclusive).
    bool Holds(std::uint32_t romEnd) const { return romEnd <= readTo_; }

    HeaderField& Field(const char* name, std::uint32_t romOffset, std::uint32_t size, const std::string& column,
                       bool text) {
        // emplace_back may reallocate `fields`, so a reference returned by an earlier call is used
        // only until the next Field call, as every caller here does.
        HeaderField& field = fields.emplace_back();
        field.name = name;
        field.romOffset = romOffset;
        field.size = size;
        field.where = FileRuns(romOffset, size, layout_, file_.Length());
        field.hex = HexBytes(At(romOffset), size);
        // A text field gets its quoted decoding and a readability check; a numeric field leaves
        // `text` empty for the caller to set.
        if (text) field.text = Phrase(QuotedText(At(romOffset), size));
        field.column = column;
        if (text) {
            const int bad = FirstUnreadable(At(romOffset), size);
            if (bad >= 0) {
                Fault(field,
                      Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "byte %1 at ROM offset %2 is not code page 932 text"),
                                 {Hex2(At(romOffset)[bad]), Hex(romOffset + static_cast<std::uint32_t>(bad))}),
                      Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                   "write ASCII or Shift-JIS text there, padded with spaces (20) to the "
                                                   "field's end")));
            }
        }
        return field;
    }
    static void Fault(HeaderField& field, Phrase problem, Phrase fix, bool blocking = false,
                      std::vector<ByteWrite> writes = {}) {
        // A fault made here carries romOffset 0 and no ROM bytes; WriteFault fills those in
        // afterwards for faults that have a concrete byte remedy.
        field.faults.push_back({std::move(problem), std::move(fix), blocking, std::move(writes), 0, {}});
    }
    // The file runs that ROM bytes written at `romOffset` fill, in file order.
    std::vector<ByteWrite> Writes(const std::vector<unsigned char>& bytes, std::uint32_t romOffset) const {
        // Pairs each byte with its file offset, sorts by offset, then merges neighbours into runs.
        // In an SMD layout, D2 C2 at ROM 0x18E and 0x18F land half a block apart and give two
        // one-byte writes, while a plain layout gives one two-byte write.
        std::vector<std::pair<std::uint64_t, unsigned char>> placed;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            placed.emplace_back(FileOffsetOf(romOffset + static_cast<std::uint32_t>(i), layout_, file_.Length()), bytes[i]);
        }
        std::sort(placed.begin(), placed.end());
        std::vector<ByteWrite> writes;
        for (const auto& [offset, byte] : placed) {
            // A new run starts whenever this byte's offset does not directly follow the end of the
            // last run.
            if (writes.empty() || writes.back().fileOffset + writes.back().bytes.size() != offset) {
                writes.push_back({offset, {}});
            }
            writes.back().bytes.push_back(byte);
        }
        return writes;
    }
    // A fault whose fix writes `bytes` at `romOffset`, said and done alike.
    void WriteFault(HeaderField& field, Phrase problem, const std::vector<unsigned char>& bytes,
                    std::uint32_t romOffset, const Phrase& note = {}, bool blocking = false) const {
        // The remedy's wording and its file writes are built from the same bytes and offset, so
        // what the page says matches what --fix-to writes; the ROM offset and bytes are kept on
        // the fault as well.
        Fault(field, std::move(problem), Write(bytes, romOffset, note), blocking, Writes(bytes, romOffset));
        field.faults.back().romOffset = romOffset;
        field.faults.back().romBytes = bytes;
    }
    // Meant for ROM offsets 0x100 to 0x3FF; bytes at or past readTo_ read as zero, so callers
    // check Holds before trusting the 32X area.
    const unsigned char* At(std::uint32_t romOffset) const { return bytes_ + (romOffset - 0x100); }
    Phrase Write(const std::vector<unsigned char>& bytes, std::uint32_t romOffset, const Phrase& note = {}) const {
        return WriteAt(bytes, romOffset, layout_, file_.Length(), note);
    }

    std::vector<HeaderField> fields;

private:
    const ReadOnlyFile& file_;
    int layout_;
    // ROM 0x100 to 0x3FF: the header first, then the area that holds a 32X image's second header.
    unsigned char bytes_[0x300] = {};
    // Starts at 0x200 because the header's 256 bytes come whole from the constructor's argument
    // rather than from the file.
    std::uint32_t readTo_ = 0x200;
};

// Renders a code table as "code (name)" entries joined by ", ", for the remedy text of device and
// region faults.
std::string ListOf(const CodeName* table, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += Format("%s%s (%s)", i == 0 ? "" : ", ", table[i].code, table[i].name);
    return text;
}

// Where a plain 32X image cut short of its SH-2 program is to be padded to:
// the program's end, when it lies a little past the image's and the header's
// ROM end reaches it too (a build or a copy that lost its last bytes); 0
// when there is nothing to pad, the image is interleaved, or the header
// itself says the ROM ends before the program does (its program fields are
// then what is wrong).
std::uint64_t MarsProgramPadding(const Builder& b, int layout, std::uint64_t imageSize) {
    // Only the plain layouts qualify, because there appending at the file's end extends the ROM
    // directly.
    if (layout != kLayoutBinNoHeader && layout != kLayoutBinAddedHeader) return 0;
    if (!b.Holds(0x3F0) || std::memcmp(b.At(0x3C0), "MARS", 4) != 0) return 0;
    // The program's end is its ROM offset at 0x3D4 plus its size at 0x3DC, summed in 64 bits so
    // that two large longs cannot wrap.
    const std::uint64_t end = std::uint64_t{BigEndian(b.At(0x3D4))} + BigEndian(b.At(0x3DC));
    // Pads only when the program overshoots the image by at most one SMD block, e.g. an image of
    // 0x7F000 with a program ending at 0x80000 gives 0x1000 to pad and returns 0x80000; a larger
    // gap is left to the program field's own fault.
    if (BigEndian(b.At(0x3DC)) == 0 || end <= imageSize || end - imageSize > kSmdBlockSize) return 0;
    // The header's ROM end at 0x1A4 must reach the program's last byte: with a program end of
    // 0x80000, a ROM end of 0x7FFFF passes and 0x7FFFE returns 0.
    if (std::uint64_t{BigEndian(b.At(0x1A4))} + 1 < end) return 0;
    return end;
}

// A 32X image's second header, at ROM offset 0x3C0: its module name, then
// where the SH-2 program lies in the ROM, where it is copied in the 256 KiB
// SDRAM (at 0x06000000) and how long it is, the two CPUs' entry points and
// vector bases.
void Explain32X(Builder& b, std::uint64_t imageSize, std::uint64_t padTo, HeaderExplanation* out) {
    // Adds nothing unless the image holds the area up to 0x3F0 and it begins with "MARS"; this
    // repeats the test in MarsProgramPadding.
    if (!b.Holds(0x3F0) || std::memcmp(b.At(0x3C0), "MARS", 4) != 0) return;
    out->identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1; a 32X image: its second header, "
                                                                        "\"MARS CHECK MODE\" at ROM offset 0x3C0, follows"),
                                 {out->identified});
    HeaderField& module = b.Field(QT_TRANSLATE_NOOP("HeaderExplanation", "32X module"), 0x3C0, 16, {}, true);
    module.hasColumn = false;
    if (std::memcmp(b.At(0x3C0), "MARS CHECK MODE ", 16) != 0) {
        b.WriteFault(module,
                     Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the 32X module name is not \"MARS CHECK MODE \", "
                                                                       "which the 32X's security code compares")),
                     std::vector<unsigned char>({'M', 'A', 'R', 'S', ' ', 'C', 'H', 'E', 'C', 'K', ' ', 'M', 'O', 'D', 'E', ' '}),
                     0x3C0, std::string("\"MARS CHECK MODE \""));
    }
    // The ROM offset, SDRAM offset and size are the three longs at 0x3D4, 0x3D8 and 0x3DC, shown
    // and judged as one 12-byte field.
    const std::uint32_t source = BigEndian(b.At(0x3D4));
    const std::uint32_t destination = BigEndian(b.At(0x3D8));
    const std::uint32_t size = BigEndian(b.At(0x3DC));
    HeaderField& program = b.Field(QT_TRANSLATE_NOOP("HeaderExplanation", "32X program"), 0x3D4, 12, {}, false);
    program.hasColumn = false;
    program.text = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "ROM offset %1, to SDRAM offset %2 (address %3), %4"),
                              {Hex8(source), Hex8(destination), Hex8(0x06000000u + destination), BytesText(size)});
    const Phrase where = Phrase::Of(QT_TRANSLATE_NOOP(
        "HeaderExplanation", "write the program's ROM offset, SDRAM offset and size at ROM offset 0x3D4 as the linker places them"));
    if (size == 0) {
        Builder::Fault(program,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the SH-2 program's size is 0: nothing is copied to SDRAM")),
                       where);
    } else if (std::uint64_t{source} + size > imageSize) {
        const Phrase past = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the SH-2 program, %1 from ROM offset %2, runs "
                                                                              "past the image's end (its last byte is at %3)"),
                                       {BytesText(size), Hex(source), Hex(imageSize - 1)});
        // With no padding to offer, the fault blocks and its remedy is left to the linker. With
        // padding, the remedy appends zeros at the file's end, which in the plain layouts
        // MarsProgramPadding allows is also the ROM's end.
        if (padTo == 0) {
            Builder::Fault(program, past, where, true);
        } else {
            // The image lost its last bytes: padded to the program's end,
            // what the header says holds.
            const std::vector<unsigned char> zeros(static_cast<std::size_t>(padTo - imageSize), 0);
            Builder::Fault(program, past,
                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "append %1 of 00 at file offset %2, which makes "
                                                                             "the image end where the program does (%3)"),
                                      {BytesText(zeros.size()), Hex(out->fileSize), BytesText(padTo)}),
                           true, {{out->fileSize, zeros}});
        }
    }
    // The copy must end inside the 256 KiB SDRAM: an offset of 0x3F000 with a size of 0x2000 ends
    // at 0x41000 and is a blocking fault.
    if (std::uint64_t{destination} + size > 0x40000) {
        Builder::Fault(program,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the SH-2 program, %1 copied to SDRAM offset %2, does "
                                                                         "not fit the 256 KiB SDRAM"),
                                  {BytesText(size), Hex(destination)}),
                       where, true);
    }
    // Addresses in SDRAM, cached (0x06...) or through the cache (0x26...).
    const auto inSdram = [](std::uint32_t address) { return (address & ~0x20000000u) - 0x06000000u < 0x40000u; };
    // The entry points at 0x3E0 and 0x3E4 and the vector bases at 0x3E8 and 0x3EC, each pair shown
    // as one 8-byte field and checked with the same SDRAM test.
    const struct {
        const char* name;
        std::uint32_t at;
        const char* first;
        const char* second;
    } pairs[] = {{QT_TRANSLATE_NOOP("HeaderExplanation", "32X entry points"), 0x3E0,
                  QT_TRANSLATE_NOOP("HeaderExplanation", "the master SH-2's entry point"),
                  QT_TRANSLATE_NOOP("HeaderExplanation", "the slave SH-2's entry point")},
                 {QT_TRANSLATE_NOOP("HeaderExplanation", "32X vector bases"), 0x3E8,
                  QT_TRANSLATE_NOOP("HeaderExplanation", "the master SH-2's vector base"),
                  QT_TRANSLATE_NOOP("HeaderExplanation", "the slave SH-2's vector base")}};
    for (const auto& pair : pairs) {
        const std::uint32_t first = BigEndian(b.At(pair.at));
        const std::uint32_t second = BigEndian(b.At(pair.at + 4));
        HeaderField& field = b.Field(pair.name, pair.at, 8, {}, false);
        field.hasColumn = false;
        field.text = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "master %1, slave %2"), {Hex8(first), Hex8(second)});
        for (const auto& [what, address] : {std::pair{pair.first, first}, std::pair{pair.second, second}}) {
            if (!inSdram(address)) {
                Builder::Fault(field,
                               Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                            "%1, %2, is outside the SDRAM (0x06000000 to 0x0603FFFF, or "
                                                            "0x26000000 to 0x2603FFFF through the cache)"),
                                          {Phrase::Of(what), Hex8(address)}),
                               Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write an address in the SDRAM the program "
                                                                                 "is copied to, as the linker places it")));
            }
        }
    }
}

}  // namespace

// SMD: within each block, odd ROM bytes fill the block's first half and even ones its second half,
// so ROM 0x101 goes to start + 0x80 and ROM 0x100 to start + kSmdHalfBlock + 0x80. MD: odd bytes
// fill the file's first half and even ones the second half from the midpoint, each half advancing
// kSmdHalfBlock per block.
std::uint64_t FileOffsetOf(std::uint32_t romOffset, int layout, std::uint64_t fileLength) {
    const std::uint64_t start = HasAddedHeader(layout) ? kAddedHeaderSize : 0;
    const std::uint64_t block = romOffset / kSmdBlockSize;
    const std::uint64_t k = romOffset % kSmdBlockSize;
    switch (layout) {
        case kLayoutSmdNoHeader:
        case kLayoutSmdAddedHeader:
            return start + block * kSmdBlockSize + (k % 2 == 1 ? (k - 1) / 2 : kSmdHalfBlock + k / 2);
        case kLayoutMdNoHeader:
        case kLayoutMdAddedHeader: {
            // The midpoint comes from the file's own data length, so an odd length leaves its last
            // byte in neither half, as sizeNote tells.
            const std::uint64_t midpoint = fileLength > start ? (fileLength - start) / 2 : 0;
            return start + block * kSmdHalfBlock + (k % 2 == 1 ? (k - 1) / 2 : midpoint + k / 2);
        }
        default:
            return start + romOffset;
    }
}

// Flattens every field's faults in field order, each paired with its field; the pointers point
// into this explanation and stay valid only while its fields are unchanged.
std::vector<std::pair<const HeaderField*, const HeaderFault*>> HeaderExplanation::Faults() const {
    std::vector<std::pair<const HeaderField*, const HeaderFault*>> faults;
    for (const HeaderField& field : fields) {
        for (const HeaderFault& fault : field.faults) faults.emplace_back(&field, &fault);
    }
    return faults;
}

// A single blocking fault anywhere blocks the whole explanation.
bool HeaderExplanation::Blocked() const {
    for (const auto& [field, fault] : Faults()) {
        if (fault->blocking) return true;
    }
    return false;
}

// Fields are added in header order, so the page and the reports list them as they lie. The 32X
// fields and the shifted-header and CD checks come last because they need every field in place,
// and the last two may clear what came before.
HeaderExplanation ExplainHeader(const ReadOnlyFile& file, const std::string& name, int layout, const RomHeader& header,
                                const InfoRow& row, std::uint16_t columnSum) {
    HeaderExplanation out;
    out.file = name;
    out.layout = RomLayoutText(layout);
    out.fileSize = file.Length();
    const bool added = HasAddedHeader(layout);
    // All later size, padding, mirror and checksum judgements use this one pass over the image as
    // it runs, not the file's raw length.
    const ImageAsItRuns image = ReadImageAsItRuns(file, layout);
    out.romSize = image.size;
    // The data is the file minus any copier header; it exceeds image.size only where the layout
    // dropped a tail, either a partial SMD block or an odd MD byte.
    const std::uint64_t data = added && out.fileSize >= kAddedHeaderSize ? out.fileSize - kAddedHeaderSize : out.fileSize;
    if (data > image.size) {
        out.sizeNote =
            layout == kLayoutSmdNoHeader || layout == kLayoutSmdAddedHeader
                ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the file's last %1 are not a whole 16 KiB SMD block and "
                                                                    "are not part of the image"),
                             {BytesText(data - image.size)})
                : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the file's last byte lies outside both MD halves and is "
                                                                    "not part of the image"));
    }
    // Where ROM 0x100 and 0x101 lie, quoted in the split layouts' identification; in SMD these two
    // bytes sit half a block apart.
    const std::uint64_t at = FileOffsetOf(0x100, layout, out.fileSize);
    const std::string second = Hex(FileOffsetOf(0x101, layout, out.fileSize));
    switch (layout) {
        case kLayoutBinNoHeader:
            out.identified =
                Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "\"SEGA\" in the system text at file offset 0x100: a plain image"));
            break;
        case kLayoutBinAddedHeader:
            out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "\"SEGA\" in the system text at file offset "
                                                                               "0x300: a plain image after a 512-byte copier header"));
            break;
        case kLayoutSmdNoHeader:
            out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                          "\"SEGA\" in the system text rebuilt from the first 16 KiB SMD block "
                                                          "at file offset 0x0 (ROM offset 0x100 from file offsets %1 and %2)"),
                                        {Hex(at), second});
            break;
        case kLayoutSmdAddedHeader:
            out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                          "\"SEGA\" in the system text rebuilt from the first 16 KiB SMD block "
                                                          "at file offset 0x200 (ROM offset 0x100 from file offsets %1 and %2), "
                                                          "after a 512-byte copier header"),
                                        {Hex(at), second});
            break;
        case kLayoutMdNoHeader:
            out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                          "\"SEGA\" in the system text rebuilt from the two MD halves (ROM "
                                                          "offset 0x100 from file offsets %1 and %2)"),
                                        {Hex(at), second});
            break;
        default:
            out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                          "\"SEGA\" in the system text rebuilt from the two MD halves (ROM "
                                                          "offset 0x100 from file offsets %1 and %2), after a 512-byte copier "
                                                          "header"),
                                        {Hex(at), second});
            break;
    }
    out.padding = Padding(image);
    out.header.assign(reinterpret_cast<const unsigned char*>(&header), reinterpret_cast<const unsigned char*>(&header) + 256);
    // Uses the same 256-byte threshold as Padding; with no padding run, paddingFrom is simply the
    // image's end.
    const bool padded = image.lastValue >= 0 && image.lastRun >= 256;
    out.paddingFrom = padded ? image.size - image.lastRun : image.size;
    out.paddingValue = padded ? image.lastValue : -1;
    // 0 means no mirror; otherwise the second half starts at half the size, e.g. 0x80000 for a
    // 0x100000-byte image.
    out.mirrorFrom = image.mirrored ? image.size / 2 : 0;

    Builder b(file, layout, header);
    HeaderField& system = b.Field("SEGA_ID", 0x100, 16, row.SEGA_ID, true);
    // The console's boot ROM starts a cartridge only with "SEGA" at 0x100,
    // or " SEGA" at 0x101; Tavrel finds a header by "SEGA" further on too.
    const unsigned char* id = b.At(0x100);
    // Either form passes the boot check; anything else is a blocking fault that rewrites the whole
    // 16-byte field.
    if (std::memcmp(id, "SEGA", 4) != 0 && !(id[0] == ' ' && std::memcmp(id + 1, "SEGA", 4) == 0)) {
        // The whole field, as the console's own cartridges have it.
        const bool genesis = std::search(id, id + 16, "GENESIS", "GENESIS" + 7, [](unsigned char x, char y) {
                                 return std::toupper(x) == y;
                             }) != id + 16;
        const char* text = genesis ? "SEGA GENESIS    " : "SEGA MEGA DRIVE ";
        b.WriteFault(system,
                     Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                  "the console's boot ROM looks for \"SEGA\" at ROM offset 0x100 (or \" SEGA\" "
                                                  "at 0x101) and finds %1: a console with that check does not start the game"),
                                {QuotedText(id, 5)}),
                     std::vector<unsigned char>(text, text + 16), 0x100, "\"" + std::string(text, 15) + " \"", true);
    }
    // The console checks "SEGA" alone; the rest names the machine. A name
    // none of the machines' own is told, not faulted: it boots.
    if (std::memcmp(id, "SEGA", 4) == 0 || std::memcmp(id, " SEGA", 5) == 0) {
        // Trailing spaces and zeros are cut, then one leading space of the " SEGA" form, so " SEGA
        // GENESIS" with its padding compares as "SEGA GENESIS".
        std::string name(reinterpret_cast<const char*>(id), 16);
        name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
        // The disc names are listed so that a CD header draws no note here; the CD check at the
        // end clears its notes and faults anyway.
        const char* known[] = {"SEGA MEGA DRIVE", "SEGA GENESIS", "SEGA 32X", "SEGA SSF", "SEGA EVERDRIVE", "SEGA PICO",
                               "SEGA TERADRIVE", "SEGADISCSYSTEM", "SEGABOOTDISC", "SEGADATADISC"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; })) {
            system.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                                "the system name %1 is none of the machines' own (\"SEGA MEGA "
                                                                "DRIVE\", \"SEGA GENESIS\", \"SEGA 32X\", \"SEGA SSF\"); the "
                                                                "console checks only \"SEGA\", so the game starts"),
                                              {QuotedText(id, 16)}));
        }
    }
    b.Field("Copyright", 0x110, 16, row.Copyright, true);
    b.Field("CartnameJ", 0x120, 48, row.CartnameJ, true);
    b.Field("CartnameE", 0x150, 48, row.CartnameE, true);

    HeaderField& product = b.Field("Product", 0x180, 2, row.Product, true);
    // The product type is judged by the marker that BuildInfoRow puts in the row's Product text,
    // not by the raw bytes; the remedy writes "GM" at 0x180.
    if (std::strstr(row.Product, "(Unkonw)") != nullptr) {
        b.WriteFault(product, Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the product type is none that the list knows")),
                     {'G', 'M'}, 0x180, Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "\"GM\", a game")));
    }
    HeaderField& code = b.Field("CartCode", 0x183, 11, row.CartCode, true);
    // The fault is not blocking and carries no writes, because only the maker can choose a serial.
    if (IsPlaceholderSerial(row.CartCode)) {
        Builder::Fault(code,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "the serial %1 is a placeholder: DATs and tools cannot tell the game by it"),
                                  {"\"" + std::string(row.CartCode) + "\""}),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write a serial of your own there (letters and "
                                                                         "digits, then \"-\" and a two-digit revision)")));
    }

    // The stored checksum is big-endian at 0x18E, e.g. the bytes D2 C2 give 0xD2C2.
    const unsigned stored = header.checksum[0] * 256u + header.checksum[1];
    HeaderField& sum = b.Field("CheckSum", 0x18E, 2, row.CheckSum, false);
    // The column's rule and the console's differ where the column sums only
    // whole 16 KiB stretches (SMD and MD layouts) or leaves a lone last
    // byte out; the page judges by the console's.
    const Phrase columnRule =
        IsSplit(layout) ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "in this layout sums only whole 16 KiB stretches"))
                        : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "leaves a lone last byte out"));
    // The console's sum decides. A mismatch is a blocking fault whose write stores the computed
    // sum, and a different column value is only quoted in the problem text.
    if (stored != image.sum) {
        Phrase problem = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                      "stored %1, computed %2 (the sum of the 16-bit words from ROM offset "
                                                      "0x200 to the end of the image as it runs)"),
                                    {Hex4(stored), Hex4(image.sum)});
        if (columnSum != image.sum) {
            problem = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1; the CheckSum column, which %2, computes %3: the "
                                                                        "fix follows the image as the console and the game sum it"),
                                 {problem, columnRule, Hex4(columnSum)});
        }
        b.WriteFault(sum, problem, {static_cast<unsigned char>(image.sum >> 8), static_cast<unsigned char>(image.sum)},
                     0x18E, {}, true);
    } else if (columnSum != image.sum) {
        sum.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "the stored checksum is the console's (the image as it runs sums to "
                                                         "%1); the CheckSum column, which %2, computes %3 and reads Bad"),
                                       {Hex4(image.sum), columnRule, Hex4(columnSum)}));
    }
    // Above 0x200, an odd size means the last byte was summed alone as a word's high byte; e.g. a
    // 0x80001-byte image adds its byte at 0x80000 as the word XX00.
    if (image.size % 2 != 0 && image.size > 0x200) {
        sum.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "the image is an odd size: its last byte, at ROM offset %1, is summed "
                                                         "as the high byte of a word whose low byte is 0x00, as once padded "
                                                         "with one 0x00 byte"),
                                       {Hex(image.size - 1)}));
    }

    HeaderField& devices = b.Field("SupDevice", 0x190, 16, row.SupDevice, true);
    // SGDK's default header ("JD" devices, a placeholder serial or its
    // sample titles) is written from its rom_head.c on every build: a fix
    // made in the image is lost at the next build.
    const unsigned char* deviceBytes = b.At(0x190);
    // SGDK's default header is recognised by "JD" as the first two device bytes, together with
    // either a placeholder serial or "SAMPLE PROGRAM" at the start of the overseas title at 0x150.
    const bool sgdk = std::memcmp(deviceBytes, "JD", 2) == 0 &&
                      (IsPlaceholderSerial(row.CartCode) || std::memcmp(b.At(0x150), "SAMPLE PROGRAM", 14) == 0);
    if (sgdk) {
        out.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "this header is SGDK's default (\"JD\" devices, a placeholder serial "
                                                         "or its sample titles): SGDK writes it from src/boot/rom_head.c on "
                                                         "every build, so a lasting fix goes there; its \"D\" device is not "
                                                         "counted as a fault")));
    }
    // "D" is in no list of devices, yet SGDK's header has written "JD" into
    // every build made with it: one rule for every image, told, not a
    // fault.
    bool unknownDevice = false;
    bool dDevice = false;
    // Reads letters up to the first zero within the 16 bytes. Spaces are padding and "D" is only
    // noted; any other letter missing from the one-letter device table counts as unknown.
    for (std::size_t i = 0; i < 16 && deviceBytes[i] != 0; ++i) {
        const char letter = static_cast<char>(deviceBytes[i]);
        if (letter == ' ') continue;
        if (letter == 'D') {
            dDevice = true;
            continue;
        }
        if (!KnownLetter(kDeviceLetters, kDeviceLetterCount, letter)) unknownDevice = true;
    }
    if (dDevice && !sgdk) {
        devices.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                             "\"D\" is no device the list knows; SGDK's default header "
                                                             "writes it (\"JD\"), so it is not counted as a fault")));
    }
    // Both this scan and the row's own reading must find an unknown letter before a fault is
    // raised; the fault is not blocking and has no writes.
    if (unknownDevice && std::strstr(row.SupDevice, "(Unknown)") != nullptr) {
        Builder::Fault(devices, Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "a device letter is none that the list knows")),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write known letters, padded with spaces: %1"),
                                  {ListOf(kDeviceLetters, kDeviceLetterCount)}));
    }

    const std::uint32_t romStart = BigEndian(b.At(0x1A0));
    const std::uint32_t romEnd = BigEndian(b.At(0x1A4));
    HeaderField& rom = b.Field("ROMSize", 0x1A0, 8, row.ROMSize, false);
    rom.text = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "start %1, end %2"), {Hex8(romStart), Hex8(romEnd)});
    // A nonzero ROM start is a blocking fault whose write puts 00 00 00 00 at 0x1A0.
    if (romStart != 0) {
        b.WriteFault(rom,
                     Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the ROM start is %1; a cartridge's ROM starts at 0"),
                                {Hex8(romStart)}),
                     BytesOf(0), 0x1A0, {}, true);
    }
    // Each bound judged on its own, against the image as it runs, so that
    // one round of fixes mends both. An odd-sized image is judged as padded
    // to a whole word, as a cartridge holds it.
    const std::uint64_t evenSize = image.size + image.size % 2;
    // A 32X image cut short of its program is judged as padded to its end.
    const std::uint64_t padTo = MarsProgramPadding(b, layout, image.size);
    // The ROM end is judged against this size: the even size, or the 32X program's end when that
    // is larger. An image of 0x7F001 gives 0x7F002, and a program ending at 0x80000 raises it to
    // 0x80000.
    const std::uint64_t judgedSize = std::max(evenSize, padTo);
    // The odd size is a blocking fault of its own, with a one-byte append at the file's end.
    // Together with the ROM end write below, one round of writes leaves both consistent.
    if (image.size % 2 != 0) {
        const std::vector<unsigned char> zero{0};
        Builder::Fault(rom,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the image is %1, an odd size: a cartridge holds "
                                                                         "whole 16-bit words, and the console reads a word at "
                                                                         "its last address"),
                                  {BytesText(image.size)}),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "append one byte 00 at file offset %1, which makes the image %2"),
                                  {Hex(out.fileSize), BytesText(evenSize)}),
                       true, {{out.fileSize, zero}});
    }
    // Without a mapper the console addresses 4 MiB of ROM; "SEGA SSF" asks
    // for the bank-switching one, whose images declare either their whole
    // size or the 4 MiB window the console sees.
    const bool mapper = std::memcmp(b.At(0x100), "SEGA SSF", 8) == 0;
    // 4 MiB is 0x400000; without "SEGA SSF" at 0x100, a larger image is a fault that is not
    // blocking and has no writes.
    constexpr std::uint64_t kWindow = 4u << 20;
    if (image.size > kWindow && !mapper) {
        Builder::Fault(rom,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "the image is %1: without a mapper the console addresses only 4 MiB of "
                                                    "ROM (0x000000 to 0x3FFFFF), and the system name does not ask for one"),
                                  {BytesText(image.size)}),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "keep the program within 4 MiB, or, if the game switches banks with the "
                                                    "SSF mapper, write \"SEGA SSF\" at the start of the system name (ROM "
                                                    "offset 0x100)")));
    }
    // An SSF image larger than the window may declare 0x3FFFFF; that is only noted, and it exempts
    // the ROM end from the check below.
    const bool mapperWindow = mapper && image.size > kWindow && romEnd == kWindow - 1;
    if (mapperWindow) {
        rom.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "the ROM end 0x003FFFFF is the 4 MiB window the console sees; the SSF "
                                                         "mapper switches the rest of the image into it")));
    }
    // An SMD file is whole 16 KiB blocks: an image of another size is
    // filled with zeros to its last block's end, and those zeros past the
    // ROM end are the layout's, not the image's.
    const bool smd = layout == kLayoutSmdNoHeader || layout == kLayoutSmdAddedHeader;
    // SMD fill needs an image that ends in zeros, a zero run starting no later than the byte after
    // the ROM end, and less than one block past the ROM end. With 16 KiB blocks, an image of
    // 0xC000 whose zeros start at 0xA000 and whose ROM end is 0x9FFF gives 0x2000 bytes noted, not
    // faulted.
    const bool smdFill = smd && romEnd < evenSize - 1 && image.lastValue == 0 &&
                         image.size - image.lastRun <= std::uint64_t{romEnd} + 1 &&
                         evenSize - 1 - romEnd < kSmdBlockSize;
    if (smdFill) {
        rom.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "the last %1, past the ROM end, are zeros that fill the SMD "
                                                         "layout's last 16 KiB block: the layout's padding, not the image's"),
                                       {BytesText(evenSize - 1 - romEnd)}));
    }
    // The 4 GiB bound keeps the last byte's offset within a 32-bit long, and the noted SSF window
    // and SMD fill are exempt. The blocking write stores that offset, e.g. 00 07 FF FF at 0x1A4
    // for a 0x80000-byte image.
    if (judgedSize > 0 && judgedSize <= 0x100000000ull && romEnd != judgedSize - 1 && !mapperWindow && !smdFill) {
        const auto end = static_cast<std::uint32_t>(judgedSize - 1);
        const Phrase gap =
            romEnd > end ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the header declares %1 more than the image holds"),
                                      {BytesText(std::uint64_t{romEnd} - end)})
                         : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the header leaves the last %1 out"),
                                      {BytesText(std::uint64_t{end} - romEnd)});
        const Phrase problem =
            padTo > evenSize
                ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the ROM end is %1; the image's last byte is at %2 once "
                                                                    "it is padded to its 32X program's end (%3)"),
                             {Hex8(romEnd), Hex(end), gap})
            : image.size % 2 != 0
                ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the ROM end is %1; the image's last byte is at %2 once "
                                                                    "it is padded to an even size (%3)"),
                             {Hex8(romEnd), Hex(end), gap})
                : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the ROM end is %1; the image's last byte is at %2 (%3)"),
                             {Hex8(romEnd), Hex(end), gap});
        b.WriteFault(rom, problem, BytesOf(end), 0x1A4,
                     Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1, the image's last byte"), {Hex8(end)}), true);
    }

    // The RAM bounds at 0x1A8 and 0x1AC are judged through Bus, so a top byte such as the FF of
    // 0xFFFF0000 does not matter.
    const std::uint32_t ramStart = BigEndian(b.At(0x1A8));
    const std::uint32_t ramEnd = BigEndian(b.At(0x1AC));
    HeaderField& ram = b.Field("RAMSize", 0x1A8, 8, row.RAMSize, false);
    ram.text = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "start %1, end %2"), {Hex8(ramStart), Hex8(ramEnd)});
    // The 64 KiB of work RAM repeat through 0x00E00000 to 0x00FFFFFF.
    if (Bus(ramStart) < 0x00E00000 || Bus(ramStart) > Bus(ramEnd)) {
        // Outside the work RAM, or with the start past the end, the fault is not blocking; its
        // write puts 00FF0000 and 00FFFFFF at 0x1A8.
        b.WriteFault(ram,
                     Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the RAM range %1 to %2 is not within the console's "
                                                                       "work RAM, 0x00FF0000 to 0x00FFFFFF"),
                                {Hex8(ramStart), Hex8(ramEnd)}),
                     {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, 0x1A8);
    } else if (Bus(ramStart) < 0x00FF0000) {
        // A range inside the repeats from 0x00E00000 to 0x00FEFFFF is accepted and only noted.
        ram.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "%1 to %2 is the work RAM as it repeats below 0x00FF0000: its 64 KiB "
                                                         "appear again every 64 KiB from 0x00E00000 on"),
                                       {Hex8(ramStart), Hex8(ramEnd)}));
    } else if (ramStart != Bus(ramStart) || ramEnd != Bus(ramEnd)) {
        // The range is the true work RAM once the top byte is dropped, e.g. 0xFFFF0000 as
        // 0x00FF0000, so it is only noted.
        ram.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                         "%1 to %2 is the work RAM, %3 to %4, as the console's 24-bit address "
                                                         "bus sees it (the top byte is not decoded)"),
                                       {Hex8(ramStart), Hex8(ramEnd), Hex8(Bus(ramStart)), Hex8(Bus(ramEnd))}));
    }

    // The column text joins the row's SRAM info and size with a space, and only when a size is
    // present.
    HeaderField& sram = b.Field("SRAMInfo", 0x1B0, 12, std::string(row.SRAMInfo) + (row.SRAMSize[0] != 0 ? " " : "") +
                                                          row.SRAMSize, false);
    const unsigned char* tag = b.At(0x1B0);
    // Blank means 12 spaces or 12 zeros, or just the first two bytes so; a blank block gets no
    // further checks.
    const bool blank = AllOf(tag, 12, ' ') || AllOf(tag, 12, 0) || AllOf(tag, 2, ' ') || AllOf(tag, 2, 0);
    // Not blank and no "RA": one fault whose remedy spells out the whole 12-byte block but carries
    // no writes, so --fix-to leaves the choice between SRAM and none to the user.
    if (!blank && !(tag[0] == 'R' && tag[1] == 'A')) {
        // The block is whole or nothing: "RA" alone over a block that is
        // something else leaves a type and range the console would trust.
        Builder::Fault(
            sram,
            Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the SRAM block starts with %1 (%2), not \"RA\""),
                       {QuotedText(tag, 2), HexBytes(tag, 2)}),
            Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1 for a cartridge with SRAM, or 12 spaces (20) there for none"),
                       {b.Write({'R', 'A', 0xF8, 0x20, 0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF}, 0x1B0,
                                Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                             "\"RA\", battery-backed SRAM on odd addresses, 8 KiB from "
                                                             "0x200001")))}));
    } else if (!blank) {
        const unsigned char type = tag[2];
        const std::uint32_t sramStart = BigEndian(b.At(0x1B4));
        const std::uint32_t sramEnd = BigEndian(b.At(0x1B8));
        sram.text = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "\"RA\", type %1, %2, start %3, end %4"),
                               {Hex2(type), Hex2(tag[3]), Hex8(sramStart), Hex8(sramEnd)});
        // Known types have bits 7 and 5 set, bits 2 to 0 clear, and bits 4 to 3 not equal to 01.
        // F8, F0, E0, B8, B0 and A0 pass; E8 fails on bits 4 to 3 and D8 on bit 5.
        const bool typeKnown = (type & 0xA7) == 0xA0 && (type & 0x18) != 0x08;
        if (!typeKnown) {
            Builder::Fault(sram,
                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                        "the SRAM type byte %1 is none of F8, F0, E0 (backed up) or B8, B0, A0"),
                                      {Hex2(type)}),
                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                        "%1 for battery-backed SRAM on odd addresses, as most games have"),
                                      {b.Write({0xF8}, 0x1B2)}));
        } else if (sramStart <= sramEnd) {
            // On odd or even bytes only, every other address holds a byte.
            const unsigned lanes = type & 0x18;
            // The span counts addresses, and with one lane only every other address holds a byte:
            // 0x200001 to 0x203FFF spans 0x3FFF addresses and holds 0x2000 bytes.
            const std::uint64_t span = std::uint64_t{sramEnd} - sramStart + 1;
            const std::uint64_t holds = lanes == 0 ? span : (span + 1) / 2;
            // Bit 6 tells whether the SRAM is backed up; bits 4 to 3 give the lanes: 11 for odd
            // addresses, 10 for even, 00 for both bytes of each word.
            const Phrase kept =
                (type & 0x40) != 0
                    ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "backed up (kept when the console is off)"))
                    : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "not backed up (lost when the console is off)"));
            const Phrase on = lanes == 0x18   ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "odd addresses only"))
                              : lanes == 0x10 ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "even addresses only"))
                                              : Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "both bytes of each word"));
            sram.notes.push_back(Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "type %1: %2, on %3; %4 to %5 holds %6"),
                                            {Hex2(type), kept, on, Hex8(sramStart), Hex8(sramEnd), BytesText(holds)}));
        }
        // Checked whatever the type byte holds; the remedy is a one-byte write of 0x20 at 0x1B3.
        if (tag[3] != 0x20) {
            b.WriteFault(sram,
                         Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "the byte after the SRAM type is %1, not 0x20"),
                                    {Hex2(tag[3])}),
                         {0x20}, 0x1B3);
        }
        // Also checked when the type is unknown. The range must lie within 0x200000 to 0x3FFFFF
        // with the start first, and the remedy is worded only, with no writes.
        if (sramStart < 0x00200000 || sramEnd > 0x003FFFFF || sramStart > sramEnd) {
            Builder::Fault(sram,
                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                        "the SRAM range %1 to %2 is not within 0x00200000 to 0x003FFFFF, start "
                                                        "first"),
                                      {Hex8(sramStart), Hex8(sramEnd)}),
                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "%1 (8 KiB on odd addresses)"),
                                      {b.Write({0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF}, 0x1B4)}));
        }
    }

    HeaderField& modem = b.Field("MODEMInfo", 0x1BC, 12, row.MODEMInfo, true);
    const unsigned char* modemBytes = b.At(0x1BC);
    // The field passes as all spaces, all zeros, or starting with "MO"; any other content is a
    // fault that is not blocking, whose writes put 12 spaces at 0x1BC.
    if (!AllOf(modemBytes, 12, ' ') && !AllOf(modemBytes, 12, 0) && !(modemBytes[0] == 'M' && modemBytes[1] == 'O')) {
        Builder::Fault(modem,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "the modem field is neither spaces nor \"MO\" followed by the maker and "
                                                    "version")),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "unless the game uses the modem, %1"),
                                  {b.Write(std::vector<unsigned char>(12, ' '), 0x1BC,
                                           Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "12 spaces")))}),
                       false, b.Writes(std::vector<unsigned char>(12, ' '), 0x1BC));
    }
    b.Field("MEMO", 0x1C8, 40, row.MEMO, true);
    HeaderField& regions = b.Field("Country", 0x1F0, 16, row.Country, true);
    const unsigned char* regionBytes = b.At(0x1F0);
    // One uppercase hex digit followed only by spaces or zeros is read as a region mask; a
    // lowercase digit does not count.
    bool oneDigit = std::isxdigit(regionBytes[0]) != 0 && !std::islower(regionBytes[0]);
    for (std::size_t i = 1; i < 16; ++i) oneDigit = oneDigit && (regionBytes[i] == ' ' || regionBytes[i] == 0);
    if (oneDigit) {
        // For example, "5" gives the mask 5, bits 0 and 2, which names Japan and the Americas; "0"
        // names no region.
        const unsigned mask = static_cast<unsigned>(std::stoul(std::string(1, static_cast<char>(regionBytes[0])), nullptr, 16));
        std::vector<Phrase> named;
        const char* names[] = {QT_TRANSLATE_NOOP("HeaderExplanation", "Japan"),
                               QT_TRANSLATE_NOOP("HeaderExplanation", "Asia (PAL)"),
                               QT_TRANSLATE_NOOP("HeaderExplanation", "the Americas"),
                               QT_TRANSLATE_NOOP("HeaderExplanation", "Europe")};
        for (unsigned bit = 0; bit < 4; ++bit) {
            if ((mask & (1u << bit)) != 0) named.push_back(Phrase::Of(names[bit]));
        }
        regions.notes.push_back(
            Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                         "as the single hex digit later games write, %1 is a bit mask (1 Japan, 2 Asia (PAL), "
                                         "4 the Americas, 8 Europe): %2; the Country column reads the letters"),
                       {std::string(1, static_cast<char>(regionBytes[0])),
                        named.empty() ? Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "no region")) : Listed(named)}));
    }
    // A one-digit mask is only noted, even when the row reads that digit as an unknown letter.
    if (std::strstr(row.Country, "(Unknown)") != nullptr && !oneDigit) {
        Builder::Fault(regions, Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "a region letter is none that the list knows")),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation", "write known letters, padded with spaces: %1"),
                                  {ListOf(kRegionLetters, kRegionLetterCount)}));
    }
    // Runs after every cartridge field, so the 32X fields follow them on the page.
    Explain32X(b, image.size, padTo, &out);
    // From here on, faults are added to out.fields directly; `b` is still used only to turn ROM
    // bytes into file writes.
    out.fields = std::move(b.fields);
    if (ShiftedByOne(reinterpret_cast<const unsigned char*>(&header))) {
        // One cause, one fault: the fields read where they stand would be
        // a dozen unrelated faults.
        for (HeaderField& field : out.fields) {
            // Every fault and note goes, those of the 32X fields included, leaving one blocking
            // fault for the shift.
            field.faults.clear();
            field.notes.clear();
        }
        // The bytes from ROM 0x101 to 0x1FF plus a trailing space make 256 bytes to write at ROM
        // 0x100; in a split layout Writes breaks them into separate runs.
        std::vector<unsigned char> moved(reinterpret_cast<const unsigned char*>(&header) + 1,
                                         reinterpret_cast<const unsigned char*>(&header) + 256);
        moved.push_back(' ');
        // The system field is first because it was the first one added.
        HeaderField& system = out.fields.front();
        Builder::Fault(system,
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "the header's fields start one byte late: \"SEGA\" and the work RAM range "
                                                    "stand at ROM offsets 0x101 and 0x1A9, not 0x100 and 0x1A8 (a byte lost "
                                                    "before the header, or one inserted at its start), so every field is "
                                                    "misread")),
                       Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                    "move the 255 bytes from ROM offset 0x101 one byte earlier, to 0x100, with "
                                                    "a space (20) at 0x1FF (--fix-to writes them); then read the page again, "
                                                    "for the fields' own faults")),
                       true, b.Writes(moved, 0x100));
        // Set by hand as WriteFault would, so the fault records the ROM bytes it writes just as
        // every other byte remedy does.
        system.faults.back().romOffset = 0x100;
        system.faults.back().romBytes = moved;
    }
    // A CD's boot header starts as a cartridge's does, but what follows
    // is the disc's (its volume and system names, its boot program's
    // places): no cartridge fault applies, and no cartridge fix may be
    // written over it.
    const auto* systemText = reinterpret_cast<const char*>(&header);
    // strncmp over each name's length checks that the system text starts with it. A match then
    // clears every fault and note, the shifted-header fault included.
    for (const char* disc : {"SEGADISCSYSTEM", "SEGABOOTDISC", "SEGADATADISC"}) {
        if (std::strncmp(systemText, disc, std::strlen(disc)) != 0) continue;
        out.identified = Phrase::Of(QT_TRANSLATE_NOOP("HeaderExplanation",
                                                      "%1; a CD's boot header (%2), not a cartridge's: its fields past the "
                                                      "system text are the disc's, so no cartridge checksum, ROM range or "
                                                      "other cartridge fault applies, and the fields below are only what the "
                                                      "list reads there"),
                                    {out.identified, "\"" + std::string(disc) + "\""});
        for (HeaderField& field : out.fields) {
            field.faults.clear();
            field.notes.clear();
        }
        break;
    }
    return out;
}

// Returns false without touching `out` when no layout finds a header. Otherwise the row's checksum
// is passed on, so the checksum fault can quote the column's value.
bool ExplainImage(const ReadOnlyFile& file, const std::string& name, HeaderExplanation* out) {
    RomHeader header{};
    const int layout = LocateRomHeader(file, &header);
    if (layout == kLayoutNone) return false;
    InfoRow row{};
    ImageSums sums;
    {
        // The subject object lives only for the BuildInfoRow call.
        const DiagnosticSubject subject(name);
        BuildInfoRow(file, name.c_str(), layout, header, &row, &sums);
    }
    *out = ExplainHeader(file, name, layout, header, row, sums.checksum);
    return true;
}

bool WithRowImage(const std::string& path, const std::function<bool(const ReadOnlyFile&)>& use, std::string* error) {
    // stat follows links, and only a regular file counts, so folders and missing paths fall
    // through to the archive search.
    const auto regular = [](const std::string& name) {
        struct stat st {};
        return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // A path that names an existing file is never treated as an archive member, even if it
    // contains "#".
    if (regular(path)) {
        const ReadOnlyFile file(path.c_str());
        if (!file.IsOpen()) {
            *error = std::strerror(file.OpenError());
            return false;
        }
        return use(file);
    }
    if (const std::string kind = NotAFileKind(path.c_str()); !kind.empty()) {
        *error = kind + ", not an image file";
        return false;
    }
    // An archive's member: the archive is the longest start before a "#"
    // that is a file (member names may hold "#" too).
    for (std::size_t hash = path.rfind('#'); hash != std::string::npos && hash > 0; hash = path.rfind('#', hash - 1)) {
        const std::string archivePath = path.substr(0, hash);
        if (!regular(archivePath)) continue;
        const ReadOnlyFile archive(archivePath.c_str());
        bool found = false;
        bool used = false;
        ArchiveCallbacks callbacks;
        callbacks.member = [&](const std::string& member, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
            // Matches the full row name that MemberRowName builds, so only that exact member is
            // used; `stopped` then ends the read after the first match.
            if (found || MemberRowName(archivePath, member) != path) return;
            found = true;
            // The member's bytes move into a ReadOnlyFile that lives only for this call of `use`.
            const ReadOnlyFile inside(std::move(bytes), size);
            used = use(inside);
        };
        // Archive problems are ignored: a member that cannot be found ends as ENOENT below.
        callbacks.problem = [](const std::string&, bool, const std::string&) {};
        callbacks.stopped = [&] { return found; };
        // `used` is the result of `use` itself and is returned even when false; a failing `use`
        // sets its own error.
        if (archive.IsOpen() && ReadArchive(archive, archivePath, callbacks) && found) return used;
    }
    *error = std::strerror(ENOENT);
    return false;
}

bool ExplainRowPath(const std::string& path, HeaderExplanation* out, std::string* error) {
    return WithRowImage(
        path,
        [&](const ReadOnlyFile& file) {
            if (ExplainImage(file, path, out)) return true;
            *error = QT_TRANSLATE_NOOP("HeaderExplanation", "no cartridge header");
            return false;
        },
        error);
}

// For each of the six layouts, shows the 16 bytes that would be ROM 0x100 to 0x10F there, as hex
// and as decoded text, so a reader can see why none matched.
std::vector<std::string> DescribeMissingHeader(const ReadOnlyFile& file) {
    std::vector<std::string> lines;
    const std::uint64_t length = file.Length();
    lines.push_back("the system text at ROM offset 0x100 must hold \"SEGA\" in capitals, before any zero byte, in one of "
                    "six layouts; in this file (" + Grouped(length) + " bytes) stands:");
    const int layouts[] = {kLayoutBinNoHeader,    kLayoutBinAddedHeader, kLayoutSmdAddedHeader,
                           kLayoutSmdNoHeader,    kLayoutMdNoHeader,     kLayoutMdAddedHeader};
    for (int layout : layouts) {
        // A file shorter than these sizes for a layout is reported as too short for it rather than
        // read.
        const std::uint64_t need = layout == kLayoutBinNoHeader ? 0x200 : layout == kLayoutBinAddedHeader ? 0x400 : 0x4200;
        std::string line = std::string(RomLayoutText(layout)) + ": ";
        if (length < need) {
            lines.push_back(line + Format("the file is too short for this layout (%s bytes at least)",
                                          Grouped(need).c_str()));
            continue;
        }
        unsigned char text[16] = {};
        for (std::uint32_t i = 0; i < 16; ++i) {
            // Each byte is read on its own because split layouts scatter them; a byte that fails
            // to read stays 0.
            file.ReadAt(FileOffsetOf(0x100 + i, layout, length), text + i, 1);
        }
        lines.push_back(line + FileRuns(0x100, 16, layout, length).English() + ": " + HexBytes(text, 16) + "  " +
                        EscapeTsv(QuotedText(text, 16)));
    }
    return lines;
}

// Applies every fault's writes in field order. A write past the end first grows the buffer with
// zeros, which is how the odd-size and 32X appends land, and a later write to the same offsets
// overwrites an earlier one.
void ApplyFixes(const HeaderExplanation& explanation, std::vector<unsigned char>* bytes) {
    for (const auto& [field, fault] : explanation.Faults()) {
        for (const ByteWrite& write : fault->writes) {
            const std::uint64_t end = write.fileOffset + write.bytes.size();
            if (end > bytes->size()) bytes->resize(static_cast<std::size_t>(end), 0);
            std::copy(write.bytes.begin(), write.bytes.end(), bytes->begin() + static_cast<std::ptrdiff_t>(write.fileOffset));
        }
    }
}

std::string ExplanationText(const HeaderExplanation& e) {
    std::string text = e.file + "\n";
    text += "  Layout     " + e.layout + ": " + e.identified.English() + "\n";
    text += "  Sizes      file " + Grouped(e.fileSize) + " bytes; ROM image " + Grouped(e.romSize) + " bytes as it runs" +
            (e.sizeNote.empty() ? "" : " (" + e.sizeNote.English() + ")") + "\n";
    if (!e.padding.empty()) text += "  Padding    " + e.padding.English() + "\n";
    for (const Phrase& note : e.notes) text += "  Note       " + EscapeTsv(note.English()) + "\n";
    for (const HeaderField& field : e.fields) {
        text += "\n  " + field.name + Format(" (ROM offset 0x%X, %u bytes; ", field.romOffset, field.size) +
                field.where.English() + ")\n";
        text += "    bytes    " + field.hex + "\n";
        // A 0 byte or a control byte in a field is shown as the TSV report
        // shows it (\x00, \x1b): the page is whole, and nothing reaches a
        // terminal raw.
        if (!field.text.empty()) text += "    text     " + EscapeTsv(field.text.English()) + "\n";
        // The column comes from the row, which holds code page 932 bytes, so it is decoded before
        // it is escaped.
        if (field.hasColumn) text += "    column   " + EscapeTsv(CodePage932ToUtf8(field.column)) + "\n";
        // Faults and notes quote the header's bytes too.
        for (const Phrase& note : field.notes) text += "    note     " + EscapeTsv(note.English()) + "\n";
        for (const HeaderFault& fault : field.faults) {
            text += "    fault    " + EscapeTsv(fault.problem.English()) + "\n";
            text += "    fix      " + EscapeTsv(fault.fix.English()) + "\n";
        }
    }
    const auto faults = e.Faults();
    std::size_t blocking = 0;
    // `blocking` counts the faults --check stops on, and `written` counts those with file writes
    // that --fix-to can apply.
    for (const auto& [field, fault] : faults) blocking += fault->blocking;
    std::size_t written = 0;
    for (const auto& [field, fault] : faults) written += !fault->writes.empty();
    text += faults.empty() ? "\n  No faults.\n"
                           : Format("\n  %zu fault%s, %zu of them in the system name, the checksum or the ROM range "
                                    "(what --check stops on); --fix-to writes the fixes of %zu, the others need your "
                                    "choice.\n",
                                    faults.size(), faults.size() == 1 ? "" : "s", blocking, written);
    return text;
}

// Builds the JSON by hand. Every string value goes through EscapeJson, and a field without a
// column gets null rather than a string.
std::string ExplanationJson(const HeaderExplanation& e) {
    const auto string = [](const Phrase& phrase) {
        const std::string value = phrase.English();
        std::string quoted = "\"";
        quoted += EscapeJson(value);
        quoted += '"';
        return quoted;
    };
    std::string json = "{\"file\":" + string(e.file) + ",\"layout\":" + string(std::string(e.layout)) +
                       ",\"identified\":" + string(e.identified) + ",\"fileSize\":" + std::to_string(e.fileSize) +
                       ",\"romSize\":" + std::to_string(e.romSize) + ",\"sizeNote\":" + string(e.sizeNote) +
                       ",\"padding\":" + string(e.padding) + ",\"notes\":[";
    for (std::size_t k = 0; k < e.notes.size(); ++k) {
        json += k == 0 ? "" : ",";
        json += string(e.notes[k]);
    }
    json += "],\"fields\":[";
    for (std::size_t i = 0; i < e.fields.size(); ++i) {
        const HeaderField& field = e.fields[i];
        json += (i == 0 ? "{" : ",{") + std::string("\"name\":") + string(field.name) +
                ",\"romOffset\":" + std::to_string(field.romOffset) + ",\"size\":" + std::to_string(field.size) +
                ",\"where\":" + string(field.where) + ",\"bytes\":" + string(field.hex) + ",\"text\":" + string(field.text) +
                ",\"column\":" + (field.hasColumn ? string(CodePage932ToUtf8(field.column)) : std::string("null")) +
                ",\"notes\":[";
        for (std::size_t k = 0; k < field.notes.size(); ++k) {
            json += k == 0 ? "" : ",";
            json += string(field.notes[k]);
        }
        json += "],\"faults\":[";
        for (std::size_t k = 0; k < field.faults.size(); ++k) {
            const HeaderFault& fault = field.faults[k];
            json += (k == 0 ? "{" : ",{") + std::string("\"problem\":") + string(fault.problem) +
                    ",\"fix\":" + string(fault.fix) + ",\"blocking\":" + (fault.blocking ? "true" : "false") +
                    ",\"writes\":[";
            for (std::size_t w = 0; w < fault.writes.size(); ++w) {
                const ByteWrite& write = fault.writes[w];
                // Each write gives its file offset in decimal and its bytes as space-separated
                // hex, the same form the text report uses.
                json += (w == 0 ? "{" : ",{") + std::string("\"fileOffset\":") + std::to_string(write.fileOffset) +
                        ",\"bytes\":\"" + HexBytes(write.bytes.data(), write.bytes.size()) + "\"}";
            }
            json += "]}";
        }
        json += "]}";
    }
    // `blocked` repeats Blocked(): true as soon as any single fault blocks.
    json += std::string("],\"blocked\":") + (e.Blocked() ? "true" : "false") + "}";
    return json;
}

}  // namespace tavrel
