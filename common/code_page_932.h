// Code page 932 (Windows Japanese, Shift-JIS) to Unicode, as a Japanese
// system shows cartridge header texts. One table serves the window, the
// report tool and the clipboard.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// Every byte and pair that code page 932 assigns decodes as its table says,
// the single bytes 0x80 (U+0080), 0xA0 (U+F8F0) and 0xFD-0xFF (U+F8F1 to
// U+F8F3) included, so those bytes stay recoverable. A lead byte without a
// valid second byte becomes U+FFFD and the byte after it is decoded anew.
std::u32string DecodeCodePage932(std::string_view bytes);
std::string CodePage932ToUtf8(std::string_view bytes);

}  // namespace tavrel
