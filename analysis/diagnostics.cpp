#include "analysis/diagnostics.h"

#include <atomic>
#include <cstdarg>

namespace tavrel {
namespace {
std::atomic<std::FILE*> g_stream{stdout};
}

void SetDiagnosticStream(std::FILE* stream) { g_stream.store(stream, std::memory_order_relaxed); }

std::FILE* DiagnosticStream() { return g_stream.load(std::memory_order_relaxed); }

void WriteDiagnostic(const char* format, ...) {
    std::FILE* stream = DiagnosticStream();
    if (stream == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

}  // namespace tavrel
