// UTF-8 helpers: the report formats, the window's path texts and the quoting
// of names in messages use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel {

// Length of the valid UTF-8 sequence at the start of `s` (which must not be
// empty), 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view s);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace tavrel
