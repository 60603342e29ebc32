// Where the analysis writes its diagnostic lines ("ROMSize  : ...",
// "Open Error(...)", "Read Error(...)").
//
// The window program keeps the default, standard output. The report tool
// sends them to standard error or drops them, so that its standard output
// holds only the report.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tavrel {

// nullptr drops every diagnostic line.
void SetDiagnosticStream(std::FILE* stream);
std::FILE* DiagnosticStream();

// A name as messages show it: as it is, unless its bytes hold control
// characters or are not valid UTF-8; then quoted as coreutils quotes for the
// shell, the odd bytes escaped: "missing\nx" becomes 'missing'$'\n''x'.
std::string QuoteName(std::string_view name);

// printf-style; the text is written exactly as formatted (no line break added).
void WriteDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavrel
