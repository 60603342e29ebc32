// A sentence kept as its facts: an English pattern with numbered places
// (%1 to %9) and what fills each, a literal (bytes, offsets, header text,
// a file's name, a library's own message) or a phrase of its own. The
// report tool writes the English; the window says the same facts in the
// user's language through its translations, which hold each pattern under
// its context: the header page's under "HeaderExplanation", DAT reading's
// under "DatReading".
#pragma once

#include <functional>
#include <string>
#include <vector>

// Marks a pattern for the window's translations (lupdate reads the marks);
// it stands for the pattern itself. Qt's own definition is the same.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace tavrel {

struct Phrase {
    Phrase() = default;
    // A literal, said as it stands in every language.
    Phrase(std::string text) : literal(std::move(text)) {}  // NOLINT: literals fill places without ceremony
    Phrase(const char*) = delete;  // a pattern or a literal? say which
    // A pattern and what fills its places.
    static Phrase Of(const char* pattern, std::vector<Phrase> parts = {});

    bool empty() const { return pattern == nullptr && literal.empty(); }
    std::string English() const;

    const char* pattern = nullptr;  // nullptr: `literal` alone
    std::string literal;
    std::vector<Phrase> parts;
};

// A pattern's text in the reader's language (the English pattern itself
// where there is none).
using PhraseTranslator = std::function<std::string(const char* pattern)>;

// The phrase as text: its pattern translated (or as it stands, without a
// translator) with each %N replaced by its part said the same way.
std::string Say(const Phrase& phrase, const PhraseTranslator& translate = {});

// Every pattern a phrase uses, its own and its parts', depth first.
void ForEachPattern(const Phrase& phrase, const std::function<void(const char* pattern)>& visit);

}  // namespace tavrel
