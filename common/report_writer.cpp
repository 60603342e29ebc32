/*
 * Turns cells into TSV, CSV or JSON text, and ReportWriter strings those records into one report.
 * Calls go in order: Begin, then WriteRow or WriteRecord once per record, then End. The one shared
 * state is `anyRow_`. It is set by every record, the title record included. In JSON, where Begin
 * writes no titles, it decides whether an object needs a leading comma and how the array closes.
 */
#include "common/report_writer.h"

#include <algorithm>
#include <cstdint>

#include "common/code_page_932.h"
#include "analysis/utf8.h"

namespace tavrel {
namespace {

const char kHex[] = "0123456789abcdef";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string EscapeTsv(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const auto c = static_cast<unsigned char>(cell[i]);
        // U+0080 to U+009F (C1 controls, a terminal's CSI among them) are
        // escaped byte by byte, as C0 controls are.
        const bool c1 = c == 0xC2 && i + 1 < cell.size() && (static_cast<unsigned char>(cell[i + 1]) & 0xE0) == 0x80;
        if (c1) {
            // The `++i` consumes the second byte, so the loop resumes after the pair. For example,
            // CSI "\xC2\x9B" becomes the eight characters \xc2\x9b.
            const auto second = static_cast<unsigned char>(cell[++i]);
            for (unsigned char byte : {c, second}) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
            continue;
        }
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                // Only bytes below 0x20 and 0x7F reach here as controls. Bytes from 0x80 upward,
                // other than the C1 pairs above, are copied unchanged.
                if (IsControl(c)) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string QuoteCsv(std::string_view cell) {
    bool quote = false;
    for (unsigned char c : cell) {
        // Tab, CR and LF count as controls, so a multi-line cell is quoted rather than broken
        // across records.
        if (c == ',' || c == '"' || IsControl(c)) quote = true;
    }
    if (!quote) return std::string(cell);
    std::string out = "\"";
    for (char c : cell) {
        // A quote is doubled inside the quoted field: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string EscapeJson(std::string_view cell) {
    std::string out;
    out.reserve(cell.size() + 2);
    while (!cell.empty()) {
        const unsigned char c = static_cast<unsigned char>(cell[0]);
        const std::size_t length = Utf8SequenceLength(cell);
        if (length == 0) {
            out += "\\udc";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            cell.remove_prefix(1);
            continue;
        }
        // Valid multi-byte sequences are copied raw. JSON only requires escaping below 0x20, plus
        // quote and backslash.
        if (length > 1) {
            out.append(cell.substr(0, length));
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        cell.remove_prefix(length);
    }
    return out;
}

ReportWriter::ReportWriter(std::FILE* out, ReportFormat format, std::size_t columns) : out_(out), format_(format) {
    // Titles are capped at kColumnCount, whatever `columns` asks for.
    for (std::size_t i = 0; i < columns && i < kColumnCount; ++i) titles_.emplace_back(kColumnTitles[i]);
}

void ReportWriter::Begin() {
    if (format_ == ReportFormat::kJson) {
        std::fputs("[", out_);
        return;
    }
    WriteRecord(titles_);
}

void ReportWriter::WriteRow(const RowView& row) {
    std::vector<std::string> cells(titles_.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Builds exactly one cell per title, so `row.cells` is read only up to the title count.
        cells[i] = i < 2 || i == kDatColumn ? std::string(row.cells[i]) : CodePage932ToUtf8(row.cells[i]);
    }
    WriteRecord(cells);
}

void ReportWriter::WriteRecord(const std::vector<std::string>& cells) {
    // Extra cells beyond the titles are dropped. A short record writes only the cells it has.
    const std::size_t columns = std::min(cells.size(), titles_.size());
    std::string line;
    switch (format_) {
        case ReportFormat::kTsv:
            for (std::size_t i = 0; i < columns; ++i) {
                if (i > 0) line += '\t';
                line += EscapeTsv(cells[i]);
            }
            line += '\n';
            break;
        case ReportFormat::kCsv:
            for (std::size_t i = 0; i < columns; ++i) {
                if (i > 0) line += ',';
                line += QuoteCsv(cells[i]);
            }
            // RFC 4180 ends each record with CRLF.
            line += "\r\n";
            break;
        case ReportFormat::kJson:
            // Each object starts on its own line, and every object after the first is preceded by
            // a comma.
            line += anyRow_ ? ",\n{" : "\n{";
            for (std::size_t i = 0; i < columns; ++i) {
                if (i > 0) line += ',';
                line += '"';
                line += EscapeJson(titles_[i]);
                line += "\":\"";
                line += EscapeJson(cells[i]);
                line += '"';
            }
            line += '}';
            break;
    }
    anyRow_ = true;
    std::fwrite(line.data(), 1, line.size(), out_);
}

void ReportWriter::End() {
    // No record gives "[]" on one line. Otherwise the closing bracket goes on its own line after
    // the last object.
    if (format_ == ReportFormat::kJson) std::fputs(anyRow_ ? "\n]\n" : "]\n", out_);
    std::fflush(out_);
}

std::string GroupedDigits(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit `i` when the count of digits from `i` to the end is a multiple
        // of 3. For 1000, that is 3 at i=1, giving "1,000". The reserve above is an upper bound on
        // the commas.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace tavrel
