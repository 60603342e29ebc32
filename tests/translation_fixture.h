// The window's Japanese translations as the tests read them, to hold the
// sentences the analysis makes against them.
#pragma once

#include <map>
#include <string>

#include "analysis/phrase.h"

namespace tavrel::testing {

// Each finished pattern of `context` in res/translations/tavrel_ja.ts and
// its translation.
const std::map<std::string, std::string>& JapaneseSentences(const std::string& context);

// Every pattern `phrase` uses has a finished Japanese translation in
// `context` that fills the same places (a failure for each that has not).
void ExpectSaidInJapanese(const Phrase& phrase, const std::string& context);

}  // namespace tavrel::testing
