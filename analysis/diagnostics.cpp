/*
 * Routes diagnostic text either to one process-wide stream or to per-thread capture buffers, and
 * quotes file names for messages. The stream and the subject switch are atomics shared by all
 * threads. The active capture and the active subject are thread-local stacks: each constructor
 * pushes itself and its destructor restores the previous one, so these objects must end in reverse
 * order of creation, as scoped locals do. Both writers check for a capture first, so captured text
 * reaches the stream only when it is passed to WriteDiagnosticText outside any capture.
 */
#include "analysis/diagnostics.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "analysis/utf8.h"

namespace tavrel {
namespace {
std::atomic<std::FILE*> g_stream{stdout};
}

void SetDiagnosticStream(std::FILE* stream) { g_stream.store(stream, std::memory_order_relaxed); }

std::FILE* DiagnosticStream() { return g_stream.load(std::memory_order_relaxed); }

namespace {

// Length of the printable UTF-8 character at the start of `s` (not empty),
// 0 for a control character (C0, DEL, C1) or a byte that is not valid UTF-8.
std::size_t PlainLength(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    // Bytes below 0x20 and DEL are rejected before any decoding is tried.
    if (c < 0x20 || c == 0x7F) return 0;
    if (c == 0xC2 && s.size() > 1 && static_cast<unsigned char>(s[1]) < 0xA0) return 0;  // U+0080 to U+009F
    return Utf8SequenceLength(s);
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
            // Any other byte becomes three octal digits: 0x1B becomes \033 and a stray 0xC3
            // becomes \303. The first digit is c >> 6, so it is at most 3.
            const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                  static_cast<char>('0' + (c & 7)), '\0'};
            out += octal;
        }
    }
}

}  // namespace

std::string QuoteName(std::string_view name) {
    // If every character is printable, the name comes back unchanged, quotes and spaces included.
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
    // Printable runs and escaped runs alternate: "a'b" followed by byte 0x01 gives
    // 'a'\''b'$'\001'.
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

// Pushes this capture on the thread's stack. A nested capture collects its own text, and the outer
// one sees none of it until that text is written back.
DiagnosticCapture::DiagnosticCapture() : previous_(t_capture) { t_capture = this; }

DiagnosticCapture::~DiagnosticCapture() { t_capture = previous_; }

std::string DiagnosticCapture::TakeActive() { return t_capture != nullptr ? t_capture->Take() : std::string(); }

void WriteDiagnosticText(const std::string& text) {
    if (t_capture != nullptr) {  // collected work nested in other collected work
        t_capture->text_ += text;
        return;
    }
    std::FILE* stream = DiagnosticStream();
    if (stream == nullptr || text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

namespace {
thread_local DiagnosticSubject* t_subject = nullptr;
std::atomic<bool> g_showSubjects{false};
}  // namespace

DiagnosticSubject::DiagnosticSubject(std::string name) : name_(std::move(name)), previous_(t_subject) {
    t_subject = this;
}

DiagnosticSubject::~DiagnosticSubject() { t_subject = previous_; }

void ShowDiagnosticSubjects(bool show) { g_showSubjects.store(show, std::memory_order_relaxed); }

void WriteDiagnostic(const char* format, ...) {
    std::string prefix;
    // The subject name is quoted like any other name, so a control character in it cannot split
    // the line.
    if (t_subject != nullptr && g_showSubjects.load(std::memory_order_relaxed)) prefix = QuoteName(t_subject->name_) + ": ";
    if (t_capture != nullptr) {
        char line[512];
        va_list args;
        va_start(args, format);
        // Under a capture, the text is formatted into a fixed buffer. Output over 511 characters
        // is cut, and an empty or failed format adds nothing, not even the prefix.
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n <= 0) return;
        t_capture->text_ += prefix;
        t_capture->text_.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
        return;
    }
    std::FILE* stream = DiagnosticStream();
    if (stream == nullptr) return;
    std::fputs(prefix.c_str(), stream);
    va_list args;
    va_start(args, format);
    // Without a capture, the text goes straight to the stream with no length limit, and the flush
    // writes each line out at once.
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

}  // namespace tavrel
