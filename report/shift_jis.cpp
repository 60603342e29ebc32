/*
 * Converts code page 932 text to UTF-8 through iconv. Text with no byte at or above 0x80 is
 * returned unchanged without iconv. Otherwise a per-thread Converter opens one descriptor, reuses
 * it for every call on that thread and closes it when the thread ends. If iconv cannot open the
 * conversion, each byte at or above 0x80 becomes U+FFFD and the rest is kept.
 */
#include "report/shift_jis.h"

#include <cerrno>
#include <iconv.h>

namespace tavrel {
namespace {

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

class Converter {
public:
    // (iconv_t)-1 when the system cannot convert CP932 to UTF-8; Convert then takes its fallback
    // path.
    Converter() : cd_(iconv_open("UTF-8", "CP932")) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view bytes) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            for (unsigned char c : bytes) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\xEF\xBF\xBD";
            return out;
        }
        // Resets the shift state left by the previous call, since the descriptor is reused.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char buffer[512];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the 512-byte buffer is full: what fits is appended and the loop
            // goes on with the rest.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An invalid or cut-off sequence: show one replacement
                // character for its first byte and go on after it.
                out += "\xEF\xBF\xBD";
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string ShiftJisToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    // An iconv descriptor carries conversion state, so each thread gets its own rather than
    // sharing one.
    thread_local Converter converter;
    return converter.Convert(bytes);
}

}  // namespace tavrel
