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

// Collects the diagnostic lines written on this thread while it lives, so
// that work done on several threads can write them in a fixed order.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;
    std::string Take() { return std::move(text_); }
    // What the capture active on this thread holds so far, taken from it;
    // "" without one.
    static std::string TakeActive();

private:
    friend void WriteDiagnostic(const char* format, ...);
    friend void WriteDiagnosticText(const std::string& text);
    std::string text_;
    DiagnosticCapture* previous_;
};

// Writes text collected by a capture to the diagnostic stream as it is, or
// to the capture active on this thread, when there is one.
void WriteDiagnosticText(const std::string& text);

// The file the diagnostic lines written on this thread are about, while it
// lives. With subjects shown (the report tool, whose lines stand apart from
// the rows), each line begins "NAME: "; the window program writes its lines
// exactly as they are.
class DiagnosticSubject {
public:
    explicit DiagnosticSubject(std::string name);
    ~DiagnosticSubject();
    DiagnosticSubject(const DiagnosticSubject&) = delete;
    DiagnosticSubject& operator=(const DiagnosticSubject&) = delete;

private:
    friend void WriteDiagnostic(const char* format, ...);
    std::string name_;
    DiagnosticSubject* previous_;
};
void ShowDiagnosticSubjects(bool show);

// printf-style; the text is written exactly as formatted (no line break added).
void WriteDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavrel
