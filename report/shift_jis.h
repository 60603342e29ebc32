// Shift-JIS (code page 932) to UTF-8, as a Japanese system shows header texts.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// Bytes that are not valid code page 932 each become U+FFFD.
std::string ShiftJisToUtf8(std::string_view bytes);

}  // namespace tavrel
