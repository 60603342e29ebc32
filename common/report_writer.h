// The report tool's output: the 21 column titles, then one record per row,
// as TSV, RFC 4180 CSV or one JSON array of objects.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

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

class ReportWriter {
public:
    // `columns`: kListColumnCount, or kColumnCount with the DAT column.
    ReportWriter(std::FILE* out, ReportFormat format, std::size_t columns = kListColumnCount)
        : out_(out), format_(format), columns_(columns) {}
    void Begin();
    // Header texts (columns 2 to 20) are decoded from Shift-JIS; the names
    // (columns 0 and 1) and the DAT column are written as they are.
    void WriteRow(const RowView& row);
    void End();

private:
    void WriteRecord(const std::string (&cells)[kColumnCount]);

    std::FILE* out_;
    ReportFormat format_;
    std::size_t columns_;
    bool anyRow_ = false;
};

}  // namespace tavrel
