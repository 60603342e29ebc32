// DAT texts as UTF-8, whatever their publisher wrote: one decoding for the
// DAT column, messages, reports and fixdats.
#pragma once

#include <string>
#include <string_view>

#include "analysis/phrase.h"

namespace tavrel {

// The text of a DAT file as UTF-8: a byte-order mark (UTF-8, UTF-16 little
// or big endian) decides, then an XML declaration's encoding: ISO-8859-1 and
// windows-1252 (the former read as the latter, as browsers do), Shift_JIS
// (read as code page 932, as Japanese DAT tools write it) and any other that
// iconv knows; UTF-16 without a mark is told by its "<". Otherwise every
// valid UTF-8 sequence is kept and every other byte read as windows-1252;
// text that is valid UTF-8 already comes back as it was, without a copy.
// False with `error` for a declared encoding iconv does not know, or text
// that is not in the encoding declared.
bool DecodeDatText(std::string bytes, std::string* utf8, Phrase* error);
// The same with the reason in English.
bool DecodeDatText(std::string bytes, std::string* utf8, std::string* error);

// UTF-8 text as XML 1.0 can hold it: each character it cannot (controls
// other than tab, line feed and carriage return; U+FFFE, U+FFFF) becomes
// U+FFFD, as does each byte that is not valid UTF-8.
std::string XmlSafe(std::string_view text);

}  // namespace tavrel
