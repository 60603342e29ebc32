/*
 * Reads the Japanese translation file once per context and caches its finished
 * source-to-translation pairs, then checks each pattern a phrase uses against that cache.
 * JapaneseSentences fills a static map on first request; ExpectSaidInJapanese compares the
 * placeholders of each pattern and its translation.
 */
#include "tests/translation_fixture.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>

#include "tests/rom_fixture.h"

namespace tavrel::testing {

namespace {

// Collects each '%' with the character after it, repeats counted and order ignored: "%2 of %1 %1"
// gives {%1, %1, %2}.
std::multiset<std::string> Places(const std::string& pattern) {
    std::multiset<std::string> places;
    for (std::size_t at = pattern.find('%'); at != std::string::npos; at = pattern.find('%', at + 1)) {
        places.insert(pattern.substr(at, 2));
    }
    return places;
}

}  // namespace

const std::map<std::string, std::string>& JapaneseSentences(const std::string& context) {
    static std::map<std::string, std::map<std::string, std::string>> contexts;
    const auto known = contexts.find(context);
    if (known != contexts.end()) return known->second;
    // Made before loading, so a context whose file fails to load caches an empty map and is never
    // reloaded.
    std::map<std::string, std::string>& found = contexts[context];
    pugi::xml_document ts;
    const pugi::xml_parse_result loaded = ts.load_file((SourceFolder() + "/res/translations/tavrel_ja.ts").c_str());
    EXPECT_TRUE(loaded) << loaded.description();
    for (const pugi::xml_node node : ts.child("TS").children("context")) {
        if (context != node.child_value("name")) continue;
        for (const pugi::xml_node message : node.children("message")) {
            const pugi::xml_node translation = message.child("translation");
            if (!translation.attribute("type").empty()) continue;  // unfinished, or no longer used
            // A source listed twice keeps its last translation.
            found[message.child_value("source")] = translation.child_value();
        }
    }
    return found;
}

void ExpectSaidInJapanese(const Phrase& phrase, const std::string& context) {
    const std::map<std::string, std::string>& japanese = JapaneseSentences(context);
    ForEachPattern(phrase, [&](const char* pattern) {
        const auto found = japanese.find(pattern);
        if (found == japanese.end()) {
            ADD_FAILURE() << "no Japanese in " << context << " for: " << pattern;
        } else {
            EXPECT_EQ(Places(found->second), Places(pattern)) << pattern << "\n" << found->second;
        }
    });
}

}  // namespace tavrel::testing
