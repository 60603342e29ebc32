#include "analysis/diagnostics.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace tavrel {
namespace {
std::atomic<std::FILE*> g_stream{stdout};
}

void SetDiagnosticStream(std::FILE* stream) { g_stream.store(stream, std::memory_order_relaxed); }

std::FILE* DiagnosticStream() { return g_stream.load(std::memory_order_relaxed); }

namespace {

// Length of the valid UTF-8 sequence at the start of `s` (not empty), 0 when
// it does not start with one; a control character counts as invalid.
std::size_t PlainLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    std::size_t length;
    std::uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i) & 0x3F);
    }
    if (code < 0xA0 || (code >= 0xD800 && code <= 0xDFFF) || (length == 3 && code < 0x800) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
        return 0;
    }
    return length;
}

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: {
            const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                  static_cast<char>('0' + (c & 7)), '\0'};
            out += octal;
        }
    }
}

}  // namespace

std::string QuoteName(std::string_view name) {
    bool plain = true;
    for (std::size_t i = 0; i < name.size() && plain;) {
        const std::size_t length = PlainLength(name.substr(i));
        plain = length != 0;
        i += length;
    }
    if (plain) return std::string(name);
    // Printable runs in '...' (a quote inside as '\''), the other bytes in
    // $'...' escapes.
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (PlainLength(name.substr(i)) != 0) {
            out += '\'';
            while (i < name.size()) {
                const std::size_t length = PlainLength(name.substr(i));
                if (length == 0) break;
                if (name[i] == '\'') {
                    out += "'\\''";
                } else {
                    out.append(name.substr(i, length));
                }
                i += length;
            }
            out += '\'';
        } else {
            out += "$'";
            while (i < name.size() && PlainLength(name.substr(i)) == 0) AppendEscaped(out, static_cast<unsigned char>(name[i++]));
            out += '\'';
        }
    }
    return out;
}

namespace {
thread_local DiagnosticCapture* t_capture = nullptr;
}

DiagnosticCapture::DiagnosticCapture() : previous_(t_capture) { t_capture = this; }

DiagnosticCapture::~DiagnosticCapture() { t_capture = previous_; }

void WriteDiagnosticText(const std::string& text) {
    std::FILE* stream = DiagnosticStream();
    if (stream == nullptr || text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void WriteDiagnostic(const char* format, ...) {
    if (t_capture != nullptr) {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n > 0) t_capture->text_.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
        return;
    }
    std::FILE* stream = DiagnosticStream();
    if (stream == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

}  // namespace tavrel
