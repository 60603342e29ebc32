// One image's cartridge header explained field by field, for the developer
// who wrote it: where each field stands (in the ROM and in the file, in this
// layout), its bytes, the column text, and each fault with the bytes that
// would mend it. The values are the row's own: the computed checksum is the
// one the CheckSum column compares, the declared size the one ROMSize shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/rom_header.h"
#include "analysis/phrase.h"

namespace tavrel {

class ReadOnlyFile;

// Bytes a fix writes, where they lie in the file in the image's own layout;
// an offset equal to the file's size appends them.
struct ByteWrite {
    std::uint64_t fileOffset = 0;
    std::vector<unsigned char> bytes;
};

// The page's words are phrases: English for the report tool, the reader's
// language in the window.
struct HeaderFault {
    Phrase problem;
    Phrase fix;
    // A fault a build should stop on (--check): the system name, the
    // checksum, the ROM range against the image.
    bool blocking = false;
    // What the fix writes, in file order; empty where the fix needs the
    // developer's choice (a serial, a region, an SRAM type).
    std::vector<ByteWrite> writes;
    // The same in ROM order, for a picture of the header: the bytes written
    // from ROM offset `romOffset` (none for an appended byte).
    std::uint32_t romOffset = 0;
    std::vector<unsigned char> romBytes;
};

struct HeaderField {
    std::string name;          // the column it feeds, or the part's own name
    std::uint32_t romOffset = 0;
    std::uint32_t size = 0;
    Phrase where;              // its file offsets in this layout, in words
    std::string hex;           // its bytes, "53 45 47 41 ..."
    Phrase text;               // as text, where it is text (code page 932, as UTF-8), or its values in words
    std::string column;        // what the list shows for it
    bool hasColumn = true;     // false for a part no column shows (a 32X image's second header)
    std::vector<HeaderFault> faults;
    std::vector<Phrase> notes;  // what the reader should know that is no fault
};

struct HeaderExplanation {
    std::string file;
    std::string layout;        // the Format column's text
    Phrase identified;         // what identified the layout, in words
    std::uint64_t fileSize = 0;
    std::uint64_t romSize = 0;  // the image as it runs: what the ROM range and the checksum are judged by
    Phrase sizeNote;           // bytes of the file that are not part of the image; empty for none
    Phrase padding;            // how the image ends, where it is padded; empty otherwise
    std::vector<Phrase> notes;  // what holds for the whole header (SGDK's default, say)
    std::vector<unsigned char> header;  // ROM bytes 0x100 to 0x1FF, as located
    // The image as it runs, for a picture of it: where a closing run of one
    // byte value starts (`size` when there is none), and where a second
    // half that repeats the first starts (0 when it does not).
    std::uint64_t paddingFrom = 0;
    int paddingValue = -1;
    std::uint64_t mirrorFrom = 0;
    std::vector<HeaderField> fields;

    // Every fault of every field, in field order.
    std::vector<std::pair<const HeaderField*, const HeaderFault*>> Faults() const;
    bool Blocked() const;
};

// The explanation of an image whose header was located in `layout`;
// `row` is the row BuildInfoRow made of it, `columnSum` the checksum that
// row's pass computed (the CheckSum column's rule). The page's own checksum
// is the console's: the words from ROM offset 0x200 to the end of the image
// as it runs, whatever the layout.
HeaderExplanation ExplainHeader(const ReadOnlyFile& file, const std::string& name, int layout, const RomHeader& header,
                                const InfoRow& row, std::uint16_t columnSum);

// Opens the image a row names (a file, or "ARCHIVE#MEMBER") and hands it to
// `use`, returning what it returns; false with the reason in `error` when it
// cannot be read.
bool WithRowImage(const std::string& path, const std::function<bool(const ReadOnlyFile&)>& use, std::string* error);

// Locates the header of the image `file` holds, makes its row and explains
// it; false when it holds no cartridge header.
bool ExplainImage(const ReadOnlyFile& file, const std::string& name, HeaderExplanation* out);
// The same for the image a row names: a file, or "ARCHIVE#MEMBER"; false
// with the reason in `error` when it cannot be read or holds no header (the
// reason is a system error's text, or "no cartridge header", a pattern the
// window translates).
bool ExplainRowPath(const std::string& path, HeaderExplanation* out, std::string* error);

// What stood where each layout looks for the system text, for a file in which
// none was found: one line per layout probed.
std::vector<std::string> DescribeMissingHeader(const ReadOnlyFile& file);

// The ROM byte `romOffset` of an image in `layout` lies at this file offset
// (a file of `fileLength` bytes).
std::uint64_t FileOffsetOf(std::uint32_t romOffset, int layout, std::uint64_t fileLength);

// The file's bytes with every fix that writes bytes applied (an odd-sized
// image padded by one byte); the faults whose fix needs the developer's
// choice are left as they stand. `bytes` holds the whole file.
void ApplyFixes(const HeaderExplanation& explanation, std::vector<unsigned char>* bytes);

// The explanation as a page a person reads, and as one JSON object.
std::string ExplanationText(const HeaderExplanation& explanation);
std::string ExplanationJson(const HeaderExplanation& explanation);

}  // namespace tavrel
