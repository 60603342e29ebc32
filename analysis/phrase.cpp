/*
 * Builds Phrase trees and says them as text: Say translates each pattern and fills its numbered
 * places with its parts, said the same way, and ForEachPattern walks every pattern so translations
 * can be gathered.
 */
#include "analysis/phrase.h"

namespace tavrel {

Phrase Phrase::Of(const char* pattern, std::vector<Phrase> parts) {
    Phrase phrase;
    phrase.pattern = pattern;
    phrase.parts = std::move(parts);
    return phrase;
}

std::string Phrase::English() const { return Say(*this); }

std::string Say(const Phrase& phrase, const PhraseTranslator& translate) {
    if (phrase.pattern == nullptr) return phrase.literal;
    const std::string pattern = translate ? translate(phrase.pattern) : std::string(phrase.pattern);
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A digit 1 to 9 after the current character picks part 0 to 8; any other character, or a
        // number past the parts, maps to parts.size() and is copied as it stands, so with two
        // parts "%1 and %3" keeps "%3".
        const std::size_t place = next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '1') : phrase.parts.size();
        if (pattern[i] == '%' && place < phrase.parts.size()) {
            text += Say(phrase.parts[place], translate);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

void ForEachPattern(const Phrase& phrase, const std::function<void(const char* pattern)>& visit) {
    if (phrase.pattern != nullptr) visit(phrase.pattern);
    for (const Phrase& part : phrase.parts) ForEachPattern(part, visit);
}

}  // namespace tavrel
