// Fuzz target: any bytes as a cartridge header, decoded into a row and then
// into the report's three formats.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/code_tables.h"
#include "analysis/diagnostics.h"
#include "analysis/rom_header.h"
#include "common/report_writer.h"
#include "common/code_page_932.h"

namespace {

// Uses a trap instruction, so the fuzzer records the input that breaks a check as a crash.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool ValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Only the lead byte's length and the continuation bits are checked: for example, a lead
        // byte 0xE3 (top bits 1110) claims three bytes, and each of the next two must match
        // 10xxxxxx.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    SetDiagnosticStream(nullptr);
    RomHeader header;
    std::memset(&header, 0, sizeof header);
    // An input shorter than the header leaves the rest zeroed by the memset; a longer one is cut
    // at the header's size.
    std::memcpy(&header, data, std::min(size, sizeof header));
    // When the input has byte 256, that byte picks the layout argument, from 0 to 7; shorter
    // inputs always pass 1.
    const int layout = size > 256 ? data[256] % 8 : 1;

    InfoRow row;
    std::memset(&row, 0, sizeof row);
    BuildInfoRow("/nonexistent/tavrel-fuzz/rom.bin", layout, header, &row);
    for (std::size_t k = 0; k < kInfoSlotCount; ++k) {
        const std::size_t length = strnlen(row.Slot(k), kInfoSlotSize);
        // Each slot must hold its terminating NUL within its fixed size.
        Check(length < kInfoSlotSize);
        const std::string text = CodePage932ToUtf8(std::string(row.Slot(k), length));
        Check(ValidUtf8(text));
        const std::string json = EscapeJson(text);
        Check(ValidUtf8(json));
        // After JSON escaping, no byte below 0x20 may be left in the output.
        for (unsigned char c : json) Check(c >= 0x20);
        // TSV escaping is given the raw slot bytes, not the UTF-8 text, and must leave no tab or
        // line break.
        const std::string tsv = EscapeTsv(std::string(row.Slot(k), length));
        Check(tsv.find_first_of("\t\n\r") == std::string::npos);
        const std::string csv = QuoteCsv(text);
        // An even count of quote characters means every opening quote is closed or doubled.
        Check(std::count(csv.begin(), csv.end(), '"') % 2 == 0);
    }
    Check(std::strcmp(row.FileSize, "0") == 0);
    Check(row.CRC16[0] == '\0' && row.CRC32[0] == '\0');

    // The lookups on raw, untrimmed field bytes.
    char devices[kInfoSlotSize] = {};
    // The 16 raw field bytes get a terminating NUL of their own, because the header field need not
    // contain one.
    char ioSupport[17] = {};
    std::memcpy(ioSupport, header.ioSupport, 16);
    DescribeDevices(ioSupport, devices, sizeof devices);
    Check(strnlen(devices, sizeof devices) < sizeof devices);
    return 0;
}
