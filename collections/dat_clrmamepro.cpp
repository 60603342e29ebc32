#include <algorithm>

#include "collections/dat_reading.h"

namespace tavrel {

namespace {

// The text format's blanks, as isspace() has them in the C locale.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Keywords are read in any letter case, as the tools that write the format
// take them ("GAME (", "ROM (", "SIZE").
bool Is(std::string_view key, std::string_view keyword) {
    if (key.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// The clrmamepro text format: words, "quoted texts" and parentheses, as
// views of the text.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    // False at the end. `quoted` tells a quoted text from a word.
    bool Next(std::string_view* token, bool* quoted) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            line_ += text_[pos_] == '\n';
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;
        start_ = line_;
        *quoted = false;
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            *token = text_.substr(pos_, 1);
            ++pos_;
            return true;
        }
        if (c == '"') {
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string_view::npos) {
                unterminated_ = true;
                return false;
            }
            *token = text_.substr(pos_ + 1, end - pos_ - 1);
            line_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                         text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            pos_ = end + 1;
            *quoted = true;
            return true;
        }
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '(' && text_[pos_] != ')') {
            ++pos_;
        }
        *token = text_.substr(begin, pos_ - begin);
        return true;
    }
    std::size_t Line() const { return start_; }
    bool Unterminated() const { return unterminated_; }
    bool closed = false;  // the last item read ended its block with ")"

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t start_ = 1;
    bool unterminated_ = false;
};

// One "key value" or "key ( ... )" of the text format.
struct Item {
    std::string_view key;
    std::string_view value;
    std::vector<Item> children;
    bool block = false;
    bool cut = false;  // a block of more items than are kept: its last ones are read, not kept
    std::size_t line = 0;
};

// The most items a block keeps: a game of all the roms a game may have, and
// a little more; memory stays bounded however many a block holds.
constexpr std::size_t kMostItemsInABlock = kMostRomsInAGame + 64;

// What is kept of a top-level block (a game, the header): its name, version
// and serial, and its roms; of a rom, the values of the fields a rom is read
// by. One of each value (the last given wins). Everything else is read and let go, so a
// block of millions of small items costs no more than one of a few.
bool KeptField(std::string_view key) {
    for (std::string_view known : {"name", "size", "crc", "sha1", "md5", "serial", "flags", "status"}) {
        if (Is(key, known)) return true;
    }
    return false;
}

bool Kept(const Item& item, int depth) {
    if (depth == 1) return item.block ? Is(item.key, "rom") : Is(item.key, "name") || Is(item.key, "version") || Is(item.key, "serial");
    return depth == 2 && !item.block && KeptField(item.key);
}

// One item: WORD ( VALUE | "(" items ")" ). `got` is false at the end of a
// block (a ")", inside one) or of the text (at the top).
bool ParseItem(Tokens& tokens, int depth, Item* item, bool* got, const std::string& name, Phrase* error);

// items := { item }, up to a ")". `opened` is the line of the block's name,
// which names a block left open. Only what Kept() keeps goes into `items`
// (nothing when `items` is null).
bool ParseItems(Tokens& tokens, int depth, std::size_t opened, std::vector<Item>* items, bool* cut,
                const std::string& name, Phrase* error) {
    for (;;) {
        Item item;
        bool got = false;
        // A block not kept keeps nothing of what it holds.
        Item* into = items != nullptr ? &item : nullptr;
        if (!ParseItem(tokens, depth, into, &got, name, error)) return false;
        if (got && items == nullptr) continue;
        if (got && !Kept(item, depth)) continue;
        if (got && !item.block) {
            // A field given twice: the last one holds.
            auto same = std::find_if(items->begin(), items->end(), [&](const Item& kept) { return Is(kept.key, item.key); });
            if (same != items->end()) {
                *same = std::move(item);
                continue;
            }
        }
        if (got) {
            if (items->size() < kMostItemsInABlock) {
                items->push_back(std::move(item));
            } else {
                *cut = true;
            }
            continue;
        }
        if (tokens.closed) {
            tokens.closed = false;
            return true;
        }
        *error = At(name, opened, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "unbalanced \"(\": this block is not closed")));
        return false;
    }
}

bool ParseItem(Tokens& tokens, int depth, Item* kept, bool* got, const std::string& name, Phrase* error) {
    const bool inside = depth > 0;
    // An item not kept is still read whole, into a place of its own.
    Item passed;
    Item* item = kept != nullptr ? kept : &passed;
    std::string_view token;
    bool quoted = false;
    *got = false;
    const auto fail = [&](const Phrase& reason) {
        *error = At(name, tokens.Line(), reason);
        return false;
    };
    if (!tokens.Next(&token, &quoted)) {
        return tokens.Unterminated() ? fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "unterminated quoted text"))) : true;
    }
    if (!quoted && token == ")") {
        if (!inside) return fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "unbalanced \")\"")));
        tokens.closed = true;
        return true;
    }
    if (quoted || token == "(") {
        return fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "\"%1\" where a name belongs"), {std::string(token)}));
    }
    item->key = token;
    item->line = tokens.Line();
    if (!tokens.Next(&token, &quoted)) {
        if (tokens.Unterminated()) return fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "unterminated quoted text")));
        // A name without a value at the very end is let go, as before; in
        // a block, the block is not closed.
        return true;
    }
    if (!quoted && token == ")") {
        return fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "\"%1\" without a value"), {std::string(item->key)}));
    }
    if (!quoted && token == "(") {
        item->block = true;
        if (depth >= 16) return fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "blocks nested too deep")));
        // What a game's block or a rom's holds is kept; what other blocks hold is not.
        const bool keepChildren = kept != nullptr && (depth == 0 || (depth == 1 && Is(item->key, "rom")));
        if (!ParseItems(tokens, depth + 1, item->line, keepChildren ? &item->children : nullptr, &item->cut, name, error)) {
            return false;
        }
    } else {
        item->value = token;
    }
    *got = true;
    return true;
}

// True when the text begins as the text format does: a word, then "(".
bool OpensLikeClrMamePro(std::string_view text) {
    Tokens tokens(text);
    std::string_view token;
    bool quoted = false;
    if (!tokens.Next(&token, &quoted) || quoted || token == "(" || token == ")") return false;
    return tokens.Next(&token, &quoted) && !quoted && token == "(";
}

}  // namespace

// The text format, one top-level item at a time: a game is taken as soon as
// it is read, so memory stays near the text's own size.
bool ParseClrMameProDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error) {
    if (!OpensLikeClrMamePro(text)) {
        *error = NotADat(name);
        return false;
    }
    Tokens tokens(text);
    bool anyDatBlock = false;
    std::vector<RomFields> fields;
    for (;;) {
        Item game;
        bool got = false;
        if (!ParseItem(tokens, 0, &game, &got, name, error)) return false;
        if (!got) break;
        if (!game.block) continue;
        if (Is(game.key, "clrmamepro")) {
            anyDatBlock = true;
            for (const Item& item : game.children) {
                if (!item.block && Is(item.key, "name")) dat->info.name = item.value;
                if (!item.block && Is(item.key, "version")) dat->info.version = item.value;
            }
            continue;
        }
        if (!Is(game.key, "game") && !Is(game.key, "machine") && !Is(game.key, "resource")) continue;
        anyDatBlock = true;
        std::string_view gameName;
        std::string_view gameSerial;
        for (const Item& item : game.children) {
            if (!item.block && Is(item.key, "name")) gameName = item.value;
            if (!item.block && Is(item.key, "serial")) gameSerial = item.value;
        }
        if (game.cut) {
            ++dat->gamesSeen;
            LeaveGameOut(name, gameName, game.line, TooManyRoms(), dat);
            continue;
        }
        fields.clear();
        for (const Item& rom : game.children) {
            if (!rom.block || !Is(rom.key, "rom")) continue;
            RomFields& f = fields.emplace_back();
            f.line = rom.line;
            for (const Item& field : rom.children) {
                if (field.block) continue;
                if (Is(field.key, "name")) f.name = field.value;
                if (Is(field.key, "size")) f.size = field.value;
                if (Is(field.key, "crc")) f.crc = field.value;
                if (Is(field.key, "sha1")) f.sha1 = field.value;
                if (Is(field.key, "md5")) f.md5 = field.value;
                if (Is(field.key, "serial")) f.serial = field.value;
                if ((Is(field.key, "flags") || Is(field.key, "status")) && Is(field.value, "baddump")) f.baddump = true;
                if ((Is(field.key, "flags") || Is(field.key, "status")) && Is(field.value, "nodump")) f.nodump = true;
            }
        }
        TakeGame(name, gameName, gameSerial, fields, dat);
    }
    if (!anyDatBlock) {
        *error = NotADat(name);
        return false;
    }
    return true;
}

}  // namespace tavrel
