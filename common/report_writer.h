// The report tool's output: the 21 column titles, then one record per row,
// as TSV, RFC 4180 CSV or one JSON array of objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "listing/result_row.h"

namespace tavrel {

enum class ReportFormat { kTsv, kCsv, kJson };

// Cell escaping, one function per format. TSV writes \t, \n, \r and \\ and
// other control bytes as \xHH; CSV quotes any field with a comma, quote or
// control byte; JSON escapes as the standard says and writes each byte that is
// not part of valid UTF-8 as \udcXX, so that names keep their bytes.
std::string EscapeTsv(std::string_view cell);
std::string QuoteCsv(std::string_view cell);
std::string EscapeJson(std::string_view cell);

// A count as messages write it: "1,048,577".
std::string GroupedDigits(std::uint64_t count);

class ReportWriter {
public:
    // `columns`: kListColumnCount, or kColumnCount with the DAT column.
    ReportWriter(std::FILE* out, ReportFormat format, std::size_t columns = kListColumnCount);
    // Records of other columns (the DAT reports), titled `titles`.
    ReportWriter(std::FILE* out, ReportFormat format, std::vector<std::string> titles)
        : out_(out), format_(format), titles_(std::move(titles)) {}
    void Begin();
    // Header texts (columns 2 to 20) are decoded from Shift-JIS; the names
    // (columns 0 and 1) and the DAT column are written as they are.
    void WriteRow(const RowView& row);
    // One record of UTF-8 cells, as many as there are titles.
    void WriteRecord(const std::vector<std::string>& cells);
    void End();

private:
    std::FILE* out_;
    ReportFormat format_;
    std::vector<std::string> titles_;
    bool anyRow_ = false;
};

}  // namespace tavrel
