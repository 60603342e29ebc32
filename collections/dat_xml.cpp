// The Logiqx XML format (and MAME's <mame><machine> lists), read a batch of
// games at a time so that memory stays near the text's own size. The text is
// walked once as XML is written (comments, CDATA, processing instructions,
// the document type and quoted attribute values are passed over whole, so
// nothing inside them is taken for a tag); each batch of whole games is then
// parsed by pugixml inside an element of its own. No entity is expanded and
// nothing is fetched.
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

#include "collections/dat_reading.h"

namespace tavrel {

namespace {

constexpr std::size_t kGamesPerBatch = 1024;

// One element tag of the text.
struct Tag {
    std::size_t begin = 0;  // at its '<'
    std::size_t end = 0;    // past its '>'
    std::string_view name;
    bool closing = false;  // </name>
    bool empty = false;    // <name ... />
};

// The element tags of a text in order, everything else passed over. Next()
// is false at the end, or with `Broken()` where the markup is not closed:
// the parser then says what is wrong, and where.
class TagWalker {
public:
    explicit TagWalker(std::string_view text) : text_(text) {}

    bool Next(Tag* tag) {
        for (;;) {
            const std::size_t open = text_.find('<', pos_);
            if (open == std::string_view::npos) return false;
            const std::string_view rest = text_.substr(open);
            const auto skipTo = [&](std::string_view end) {
                const std::size_t at = text_.find(end, open);
                if (at == std::string_view::npos) {
                    broken_ = open;
                    return false;
                }
                pos_ = at + end.size();
                return true;
            };
            if (rest.starts_with("<!--")) {
                if (!skipTo("-->")) return false;
                continue;
            }
            if (rest.starts_with("<![CDATA[")) {
                if (!skipTo("]]>")) return false;
                continue;
            }
            if (rest.starts_with("<?")) {
                if (!skipTo("?>")) return false;
                continue;
            }
            if (rest.starts_with("<!")) {
                // <!DOCTYPE ...>, with an internal subset in brackets.
                std::size_t at = open + 2;
                int brackets = 0;
                char quote = 0;
                for (; at < text_.size(); ++at) {
                    const char c = text_[at];
                    if (quote != 0) {
                        if (c == quote) quote = 0;
                    } else if (c == '"' || c == '\'') {
                        quote = c;
                    } else if (c == '[') {
                        ++brackets;
                    } else if (c == ']') {
                        --brackets;
                    } else if (c == '>' && brackets <= 0) {
                        break;
                    }
                }
                if (at >= text_.size()) {
                    broken_ = open;
                    return false;
                }
                pos_ = at + 1;
                continue;
            }
            tag->begin = open;
            tag->closing = rest.size() > 1 && rest[1] == '/';
            std::size_t at = open + (tag->closing ? 2 : 1);
            const std::size_t nameBegin = at;
            while (at < text_.size() && !IsNameEnd(text_[at])) ++at;
            tag->name = text_.substr(nameBegin, at - nameBegin);
            // The '>' that ends the tag is the first one outside quoted
            // values: found a quoted value at a time, with memchr.
            const char* const begin = text_.data();
            const char* const end = begin + text_.size();
            const char* p = begin + at;
            const char* gt = nullptr;
            for (;;) {
                gt = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
                if (gt == nullptr) break;
                const char* dq = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(gt - p)));
                const char* sq = static_cast<const char*>(std::memchr(p, '\'', static_cast<std::size_t>(dq != nullptr ? dq - p : gt - p)));
                const char* quote = sq != nullptr ? sq : dq;
                if (quote == nullptr) break;
                const char* close = static_cast<const char*>(
                    std::memchr(quote + 1, *quote, static_cast<std::size_t>(end - quote - 1)));
                if (close == nullptr) {
                    gt = nullptr;
                    break;
                }
                p = close + 1;
            }
            if (gt == nullptr) {
                broken_ = open;
                return false;
            }
            at = static_cast<std::size_t>(gt - begin);
            tag->empty = !tag->closing && at > nameBegin && text_[at - 1] == '/';
            tag->end = at + 1;
            pos_ = tag->end;
            return true;
        }
    }
    bool Broken() const { return broken_ != std::string_view::npos; }

private:
    static bool IsNameEnd(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t broken_ = std::string_view::npos;
};

bool IsGameTag(std::string_view name) { return name == "game" || name == "machine"; }

// Parses text[from, to) inside an element of its own, reporting a fault at
// its own line of the text.
bool ParsePart(const std::string& text, std::size_t from, std::size_t to, const std::string& name,
               pugi::xml_document* document, std::string* error) {
    static constexpr std::string_view kOpen = "<datafile>";
    static constexpr std::string_view kClose = "</datafile>";
    std::string part;
    part.reserve(kOpen.size() + (to - from) + kClose.size());
    part.append(kOpen).append(text, from, to - from).append(kClose);
    const pugi::xml_parse_result parsed =
        document->load_buffer(part.data(), part.size(), pugi::parse_default, pugi::encoding_utf8);
    if (parsed) return true;
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
    const std::size_t at = from + (offset > kOpen.size() ? std::min(offset - kOpen.size(), to - from) : 0);
    *error = Where(name, LineAt(text, at)) + parsed.description();
    return false;
}

void TakeGames(const pugi::xml_document& document, const std::string& text, std::size_t from,
               const std::string& name, std::vector<RomFields>& fields, ParsedDat* dat) {
    static constexpr std::ptrdiff_t kOpen = 10;  // "<datafile>" before text[from]
    const auto lineOf = [&](std::size_t offset) { return LineAt(text, offset); };
    for (pugi::xml_node game : document.child("datafile").children()) {
        if (!IsGameTag(game.name())) continue;
        fields.clear();
        for (pugi::xml_node node : game.children("rom")) {
            const char* status = node.attribute("status").value();
            RomFields& f = fields.emplace_back();
            f.name = node.attribute("name").value();
            f.size = node.attribute("size").value();
            f.crc = node.attribute("crc").value();
            f.sha1 = node.attribute("sha1").value();
            f.md5 = node.attribute("md5").value();
            f.where = from + static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug() - kOpen, 0));
            f.baddump = std::strcmp(status, "baddump") == 0;
            f.nodump = std::strcmp(status, "nodump") == 0;
            f.serial = node.attribute("serial").value();
        }
        const char* gameSerial = game.attribute("serial").value();
        if (*gameSerial == '\0') gameSerial = game.child_value("serial");
        TakeGame(name, game.attribute("name").value(), gameSerial, fields, lineOf, dat);
    }
}

}  // namespace

bool ParseXmlDat(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    TagWalker walker(text);
    Tag tag;
    // The root element: a Logiqx <datafile>, or a MAME <mame> list.
    while (walker.Next(&tag) && tag.closing) {
    }
    if (walker.Broken() || tag.name.empty()) {
        *error = name + ": not a DAT file";
        return false;
    }
    if (tag.name != "datafile" && tag.name != "mame") {
        *error = Where(name, LineAt(text, tag.begin)) + "not a DAT file: <" + std::string(tag.name) +
                 "> is neither <datafile> nor <mame>";
        return false;
    }
    const std::string root(tag.name);
    if (root == "mame") {
        // A MAME list has no header: its build is its version.
        std::string open = text.substr(tag.begin, tag.end - tag.begin);
        if (!tag.empty) open = open.substr(0, open.size() - 1) + "/>";
        pugi::xml_document document;
        if (document.load_buffer(open.data(), open.size(), pugi::parse_default, pugi::encoding_utf8)) {
            dat->info.version = document.child("mame").attribute("build").value();
        }
    }
    if (tag.empty) return true;

    // The root's children: the header, and the games in batches.
    std::vector<RomFields> fields;
    int depth = 1;
    std::size_t childBegin = 0;
    std::size_t batchBegin = std::string::npos;
    std::size_t batchEnd = 0;
    std::size_t games = 0;
    bool inGame = false;
    const auto flush = [&]() {
        if (batchBegin == std::string::npos) return true;
        pugi::xml_document document;
        if (!ParsePart(text, batchBegin, batchEnd, name, &document, error)) return false;
        TakeGames(document, text, batchBegin, name, fields, dat);
        batchBegin = std::string::npos;
        games = 0;
        return true;
    };
    while (walker.Next(&tag)) {
        if (tag.closing) {
            if (--depth == 0) break;  // the root's end
            if (depth == 1) {
                if (inGame) {
                    batchEnd = tag.end;
                    if (++games == kGamesPerBatch && !flush()) return false;
                } else if (tag.name == "header") {
                    pugi::xml_document document;
                    if (!ParsePart(text, childBegin, tag.end, name, &document, error)) return false;
                    const pugi::xml_node header = document.child("datafile").child("header");
                    dat->info.name = header.child_value("name");
                    dat->info.version = header.child_value("version");
                }
            }
            continue;
        }
        if (depth == 1) {
            childBegin = tag.begin;
            inGame = IsGameTag(tag.name);
            if (inGame && batchBegin == std::string::npos) batchBegin = tag.begin;
            if (tag.empty) {
                if (inGame) {
                    batchEnd = tag.end;
                    if (++games == kGamesPerBatch && !flush()) return false;
                }
                continue;
            }
        }
        if (!tag.empty) ++depth;
    }
    if (walker.Broken() || depth != 0) {
        // Unclosed markup: pugixml names the fault and its line.
        const std::size_t from = batchBegin != std::string::npos ? batchBegin : childBegin;
        pugi::xml_document document;
        if (ParsePart(text, from, text.size(), name, &document, error)) {
            *error = Where(name, LineAt(text, text.size())) + "<" + root + "> is not closed";
        }
        return false;
    }
    return flush();
}

}  // namespace tavrel
