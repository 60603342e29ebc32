// The Logiqx XML format (and MAME's <mame><machine> lists), read by
// libxml2's SAX2 parser, a conforming streaming XML reader: what is not
// well-formed XML is refused with libxml2's own reason and line, and what is
// well-formed is read whole, whatever comments, CDATA sections, processing
// instructions or document type it holds. Games are taken one at a time as
// they end, so memory stays near the text's own size, and each line number
// is the reader's own.
//
// Nothing is fetched (no network, no external document type) and no entity
// is expanded: a document that declares entities is refused, and so is one
// that uses an entity not declared in it.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "collections/dat_reading.h"

namespace tavrel {

namespace {

// A rom's attributes, kept while its game is read: the parser's texts live
// only as long as the call that gives them.
struct KeptRom {
    std::string name, size, crc, sha1, md5, serial;
    std::size_t line = 0;
    bool baddump = false;
    bool nodump = false;
};

bool IsGameElement(std::string_view name) { return name == "game" || name == "machine"; }

std::string_view View(const xmlChar* text) { return text == nullptr ? std::string_view() : reinterpret_cast<const char*>(text); }

// The text is given to the parser a piece at a time: it keeps only what it
// has not yet read.
constexpr std::size_t kPiece = 1 << 20;

// The deepest elements may be nested, as libxml2 bounds them by default.
constexpr int kDeepest = 256;
// Attribute defaults of a document type: the longest one, and all of them.
constexpr std::size_t kLongestDefault = 1024;
constexpr std::size_t kMostDefaults = 64 << 10;

class XmlDatReader {
public:
    XmlDatReader(const std::string& name, ParsedDat* dat, std::vector<ParsedDat>* lists)
        : name_(name), dat_(dat), lists_(lists) {
        std::memset(&sax_, 0, sizeof sax_);
        sax_.initialized = XML_SAX2_MAGIC;
        sax_.startElementNs = &XmlDatReader::OnStart;
        sax_.endElementNs = &XmlDatReader::OnEnd;
        sax_.characters = &XmlDatReader::OnText;
        sax_.cdataBlock = &XmlDatReader::OnText;
        sax_.entityDecl = &XmlDatReader::OnEntityDeclaration;
        sax_.attributeDecl = &XmlDatReader::OnAttributeDeclaration;
        sax_.serror = &XmlDatReader::OnError;
    }
    XmlDatReader(const XmlDatReader&) = delete;
    XmlDatReader& operator=(const XmlDatReader&) = delete;
    ~XmlDatReader() {
        if (context_ == nullptr) return;
        // The parser keeps a declared entity in a document of its own.
        if (context_->myDoc != nullptr) xmlFreeDoc(context_->myDoc);
        xmlFreeParserCtxt(context_);
    }

    bool Read(const std::string& text, Phrase* error) {
        context_ = xmlCreatePushParserCtxt(&sax_, this, nullptr, 0, name_.c_str());
        if (context_ == nullptr) {
            *error = In(name_, Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "out of memory")));
            return false;
        }
        // The text is UTF-8 already, whatever its declaration says. Entities
        // are replaced only as far as XML predefines them (&amp;, &#233;):
        // a declared one stops the reading first.
        xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC | XML_PARSE_NOCDATA);
        xmlSwitchEncoding(context_, XML_CHAR_ENCODING_UTF8);
        for (std::size_t at = 0;;) {
            const std::size_t count = std::min(kPiece, text.size() - at);
            const bool last = at + count == text.size();
            xmlParseChunk(context_, text.data() + at, static_cast<int>(count), last ? 1 : 0);
            at += count;
            if (!error_.empty() || outOfMemory_ || last) break;
        }
        if (outOfMemory_) throw std::bad_alloc();
        if (error_.empty() && !sawRoot_) error_ = NotADat(name_);
        if (!error_.empty()) {
            *error = error_;
            return false;
        }
        return true;
    }

private:
    static void OnStart(void* context, const xmlChar* element, const xmlChar*, const xmlChar*, int, const xmlChar**,
                        int attributes, int, const xmlChar** values) {
        Guarded(context, [&](XmlDatReader* reader) { reader->Start(View(element), attributes, values); });
    }
    static void OnEnd(void* context, const xmlChar* element, const xmlChar*, const xmlChar*) {
        Guarded(context, [&](XmlDatReader* reader) { reader->End(View(element)); });
    }
    static void OnText(void* context, const xmlChar* text, int length) {
        Guarded(context, [&](XmlDatReader* reader) {
            if (reader->collecting_ == reader->depth_) {
                reader->collected_.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
            }
        });
    }
    static void OnEntityDeclaration(void* context, const xmlChar* entity, int, const xmlChar*, const xmlChar*, xmlChar*) {
        Guarded(context, [&](XmlDatReader* reader) {
            reader->Fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "the document type declares the entity \"%1\"; DATs "
                                                                    "with entities are not read"),
                                    {std::string(View(entity))}));
        });
    }
    // The parser gives a default from the document type to every element
    // that lacks the attribute: a long one, or many, would be kept for
    // every rom. MAME's own lists declare a few short ones ("good", "no").
    static void OnAttributeDeclaration(void* context, const xmlChar*, const xmlChar* attribute, int, int,
                                       const xmlChar* value, xmlEnumerationPtr values) {
        if (values != nullptr) xmlFreeEnumeration(values);
        Guarded(context, [&](XmlDatReader* reader) {
            const std::size_t length = View(value).size();
            reader->defaults_ += length;
            if (length <= kLongestDefault && reader->defaults_ <= kMostDefaults) return;
            reader->Fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "the document type gives the attribute \"%1\" a default "
                                                                    "of %2 bytes; DATs with defaults of more than %3 bytes, "
                                                                    "or %4 in all, are not read"),
                                    {std::string(View(attribute)).substr(0, 64), std::to_string(length),
                                     std::to_string(kLongestDefault), std::to_string(kMostDefaults)}));
        });
    }

    // The parser's faults and warnings: a fault refuses the text; so does
    // an entity it does not know (it would otherwise stand in a name as
    // "&x;").
    static void OnError(void* context, xmlErrorPtr fault) {
        if (fault == nullptr) return;
        Guarded(context, [&](XmlDatReader* reader) { reader->Error(fault); });
    }
    void Error(xmlErrorPtr fault) {
        if (fault->level < XML_ERR_ERROR && fault->code != XML_WAR_UNDECLARED_ENTITY) return;
        std::string message = fault->message != nullptr ? fault->message : "not well-formed";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (error_.empty() && fault->code == XML_ERR_DOCUMENT_EMPTY) {
            error_ = NotADat(name_);
        } else if (error_.empty() && fault->code == XML_ERR_DOCUMENT_END && depth_ > 0) {
            // The parser says "extra content" of a text that ends early.
            error_ = At(name_, Line(),
                        Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "the text ends inside <%1>, which is not closed "
                                                                   "(not well-formed XML)"),
                                   {root_}));
        } else if (error_.empty()) {
            // libxml2's own message, in its words.
            error_ = At(name_, static_cast<std::size_t>(std::max(fault->line, 1)),
                        fault->code == XML_WAR_UNDECLARED_ENTITY
                            ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1 (no entity is read from outside a DAT)"), {message})
                            : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "%1 (not well-formed XML)"), {message}));
        }
        xmlStopParser(context_);
    }

    // libxml2 is C: nothing may be thrown through it. Out of memory in a
    // callback stops the parser, and Read() throws once it is out.
    template <typename Body>
    static void Guarded(void* context, const Body& body) {
        auto* reader = static_cast<XmlDatReader*>(context);
        try {
            body(reader);
        } catch (const std::bad_alloc&) {
            reader->outOfMemory_ = true;
            xmlStopParser(reader->context_);
        }
    }

    // Stops the reader with `reason` at the line it is on.
    void Fail(const Phrase& reason) {
        if (error_.empty()) error_ = At(name_, Line(), reason);
        xmlStopParser(context_);
    }

    std::size_t Line() const {
        return static_cast<std::size_t>(std::max(context_->input != nullptr ? context_->input->line : 1, 1));
    }

    // An attribute's value: SAX2 gives (name, prefix, URI, value, end).
    static std::string_view Attribute(int attributes, const xmlChar** values, std::string_view key) {
        for (int i = 0; i < attributes; ++i) {
            const xmlChar** attribute = values + 5 * i;
            if (View(attribute[0]) == key) {
                return {reinterpret_cast<const char*>(attribute[3]), static_cast<std::size_t>(attribute[4] - attribute[3])};
            }
        }
        return {};
    }

    // Collects the text of the element just started.
    void Collect() {
        collecting_ = depth_;
        collected_.clear();
    }

    void Start(std::string_view tag, int attributes, const xmlChar** values) {
        if (++depth_ > kDeepest) {
            return Fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "elements nested more than %1 deep"),
                                   {std::to_string(kDeepest)}));
        }
        if (depth_ == 1) return StartRoot(tag, attributes, values);
        if (software_ && depth_ == 2 && tag == "softwarelist") {
            dat_->listName = Attribute(attributes, values, "name");
            return NameList(attributes, values);
        }
        if (depth_ == gameDepth_) {
            inHeader_ = !software_ && tag == "header";
            inGame_ = software_ ? tag == "software" : IsGameElement(tag);
            if (inGame_) {
                gameName_ = Attribute(attributes, values, "name");
                gameSerial_ = software_ ? std::string_view() : Attribute(attributes, values, "serial");
                gameLine_ = Line();
                roms_ = 0;
                places_.clear();
                sizeless_ = false;
                romAreas_ = 0;
                cannotMatch_ = {};
            }
            return;
        }
        if (software_ && inGame_) return StartInSoftware(tag, attributes, values);
        if (depth_ != gameDepth_ + 1) return;
        if (inHeader_ && (tag == "name" || tag == "version")) return Collect();
        if (!inGame_) return;
        if (tag == "serial" && gameSerial_.empty()) return Collect();
        if (tag == "rom") KeepRom(attributes, values);
    }

    void StartRoot(std::string_view tag, int attributes, const xmlChar** values) {
        sawRoot_ = true;
        root_ = tag;
        gameDepth_ = 2;
        if (tag == "mame") {
            // A MAME list has no header: its build is its version.
            dat_->info.version = Attribute(attributes, values, "build");
        } else if (tag == "softwarelist") {
            software_ = true;
            NameList(attributes, values);
        } else if (tag == "softwarelists") {
            // As MAME's -getsoftlist writes them: the lists side by side.
            software_ = true;
            gameDepth_ = 3;
        } else if (tag != "datafile") {
            Fail(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "not a DAT file: <%1> is none of <datafile>, <mame>, "
                                                            "<softwarelist> and <softwarelists>"),
                            {std::string(tag)}));
        }
    }

    // A software list is named by its description ("Sega Mega Drive /
    // Genesis cartridges").
    void NameList(int attributes, const xmlChar** values) {
        std::string_view named = Attribute(attributes, values, "description");
        if (named.empty()) named = Attribute(attributes, values, "name");
        dat_->info.name = named;
    }

    // Inside a <software>: its description, its serial, and the chips of
    // the data area that holds its ROM, with where each lies.
    void StartInSoftware(std::string_view tag, int attributes, const xmlChar** values) {
        const int below = depth_ - gameDepth_;
        if (below == 1 && tag == "description") return Collect();
        if (below == 1 && tag == "info" && Attribute(attributes, values, "name") == "serial") {
            gameSerial_ = Attribute(attributes, values, "value");
            return;
        }
        if (below == 2 && tag == "dataarea") {
            inRomArea_ = Attribute(attributes, values, "name") == "rom";
            if (!inRomArea_) return;
            if (++romAreas_ > 1) CannotMatch(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "more than one ROM area")));
            // An area of bytes (MAME's default width, 8) or of big-endian
            // 16-bit words holds the image in the order the console reads it;
            // load flags place each chip's bytes in it the same way in both.
            const std::string_view width = Attribute(attributes, values, "width");
            bytesInOrder_ = width.empty() || width == "8" ||
                            (width == "16" && Attribute(attributes, values, "endianness") == "big");
            return;
        }
        if (below != 3 || !inRomArea_ || tag != "rom") return;
        const std::string_view flag = Attribute(attributes, values, "loadflag");
        ChipPlace place;
        place.kind = ChipPlace::Kind::kBytes;
        if (flag.empty() || (flag == "load16_word" && bytesInOrder_)) {
        } else if (flag == "load16_word_swap" && bytesInOrder_) {
            place.kind = ChipPlace::Kind::kSwappedWords;
        } else if (flag == "load16_byte" && bytesInOrder_) {
            place.kind = ChipPlace::Kind::kEveryOtherByte;
        } else {
            return CannotMatch(
                bytesInOrder_
                    ? Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip loaded with \"%1\""), {std::string(flag)})
                    : Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip loaded with \"%1\" in an area not of big-endian "
                                                                 "16-bit words"),
                                 {std::string(flag)}));
        }
        // MAME reads a chip without an offset as one at offset 0.
        const std::string_view offset = Attribute(attributes, values, "offset");
        if (!offset.empty() && !ParseCNumber(offset, &place.offset)) {
            return CannotMatch(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip at the offset \"%1\", which is no number"),
                                          {std::string(offset)}));
        }
        KeepRom(attributes, values);
        if (roms_ > kMostRomsInAGame) return;
        KeptRom& rom = kept_[roms_ - 1];
        if (rom.nodump || (rom.crc.empty() && rom.sha1.empty() && rom.md5.empty())) {
            return CannotMatch(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip never dumped")));
        }
        // Sizes are numbers as C writes them, as MAME reads them; a fault
        // in one is told when the game is taken.
        if (rom.size.empty()) {
            sizeless_ = true;
        } else if (ParseCNumber(rom.size, &place.size)) {
            rom.size = std::to_string(place.size);
        }
        places_.push_back(place);
    }

    void CannotMatch(Phrase reason) {
        if (cannotMatch_.empty()) cannotMatch_ = std::move(reason);
    }

    void KeepRom(int attributes, const xmlChar** values) {
        // Past the most a game may have, one more is kept, to be told.
        if (roms_ > kMostRomsInAGame) return;
        if (roms_ == kept_.size()) kept_.emplace_back();
        KeptRom& rom = kept_[roms_++];
        rom.name = Attribute(attributes, values, "name");
        rom.size = Attribute(attributes, values, "size");
        rom.crc = Attribute(attributes, values, "crc");
        rom.sha1 = Attribute(attributes, values, "sha1");
        rom.md5 = Attribute(attributes, values, "md5");
        rom.serial = Attribute(attributes, values, "serial");
        rom.line = Line();
        const std::string_view status = Attribute(attributes, values, "status");
        rom.baddump = status == "baddump";
        rom.nodump = status == "nodump";
    }

    void End(std::string_view tag) {
        if (collecting_ == depth_) {
            if (inHeader_ && tag == "name") dat_->info.name = collected_;
            if (inHeader_ && tag == "version") dat_->info.version = collected_;
            if (inGame_ && tag == "serial") gameSerial_ = collected_;
            if (inGame_ && software_ && tag == "description") description_ = collected_;
            collecting_ = 0;
        }
        if (software_ && tag == "dataarea") inRomArea_ = false;
        // Each list of several is a DAT of its own, by its own name.
        if (software_ && depth_ == 2 && tag == "softwarelist" && lists_ != nullptr) {
            lists_->push_back(std::move(*dat_));
            *dat_ = ParsedDat{};
        }
        if (depth_ == gameDepth_ && inGame_) {
            if (software_) {
                TakeSoftware();
            } else {
                TakeKeptGame(gameName_);
            }
        }
        if (depth_ == gameDepth_) inHeader_ = inGame_ = false;
        --depth_;
    }

    void TakeKeptGame(std::string_view game) {
        fields_.resize(roms_);
        for (std::size_t i = 0; i < roms_; ++i) {
            const KeptRom& rom = kept_[i];
            RomFields& f = fields_[i];
            f = RomFields{};
            f.name = rom.name;
            f.size = rom.size;
            f.crc = rom.crc;
            f.sha1 = rom.sha1;
            f.md5 = rom.md5;
            f.serial = rom.serial;
            f.line = rom.line;
            f.baddump = rom.baddump;
            f.nodump = rom.nodump;
        }
        TakeGame(name_, game, gameSerial_, fields_, dat_);
    }

    // A software: one chip as it is, at the start, is a rom like any other;
    // a board of chips is matched as a whole image.
    void TakeSoftware() {
        const std::string game = description_.empty() ? gameName_ : description_;
        description_.clear();
        std::uint64_t size = 0;
        Phrase why;
        const bool oneRom = places_.size() == 1 && places_[0].offset == 0 && places_[0].kind == ChipPlace::Kind::kBytes;
        // A chip of a board without a size leaves the board's size unknown;
        // one of a bad size is a fault of the DAT, told as any other.
        if (!oneRom && sizeless_) CannotMatch(Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "a chip without a size")));
        const bool sized = std::none_of(places_.begin(), places_.end(), [](const ChipPlace& p) { return p.size == 0; });
        if (cannotMatch_.empty() && sized && !places_.empty() && !oneRom && !ImageOfChips(places_, &size, &why)) {
            cannotMatch_ = why;
        }
        if (!cannotMatch_.empty()) {
            ++dat_->gamesSeen;
            ++dat_->info.unmatchableGames;
            dat_->AddFault(cannotMatch_.English(),
                           At(name_, gameLine_,
                              Phrase::Of(QT_TRANSLATE_NOOP("DatReading", "software \"%1\" (%2) cannot be matched: %3 "
                                                                         "(game left out)"),
                                         {gameName_, game, cannotMatch_})),
                           false);
            return;
        }
        const std::size_t first = dat_->roms.size();
        TakeKeptGame(game);
        if (dat_->roms.size() > first && !gameName_.empty()) {
            dat_->setNames.emplace_back(static_cast<std::uint32_t>(first), dat_->pool.Keep(gameName_));
        }
        if (oneRom || places_.empty() || dat_->roms.size() != first + places_.size()) return;
        ChipGame chips;
        chips.size = size;
        chips.firstRom = static_cast<std::uint32_t>(first);
        chips.places = places_;
        for (std::size_t i = first; i < dat_->roms.size(); ++i) dat_->roms[i].chip = true;
        dat_->chipGames.push_back(std::move(chips));
    }

    const std::string& name_;
    ParsedDat* dat_;
    std::vector<ParsedDat>* lists_;  // each <softwarelist> of a <softwarelists>
    xmlSAXHandler sax_;
    xmlParserCtxtPtr context_ = nullptr;
    Phrase error_;
    int depth_ = 0;
    std::size_t defaults_ = 0;  // bytes of attribute defaults declared
    bool outOfMemory_ = false;
    int collecting_ = 0;  // the depth of the element whose text is collected, 0 for none
    std::string collected_;
    bool sawRoot_ = false;
    std::string root_;
    int gameDepth_ = 2;     // where games are: children of the root, or of each <softwarelist>
    bool software_ = false;  // a software list
    bool inHeader_ = false;
    bool inGame_ = false;
    std::string gameName_, gameSerial_;
    std::size_t gameLine_ = 0;
    // A software's description, serial and chips: where each lies, the
    // number of ROM areas, and why it cannot be matched ("" if it can).
    std::string description_;
    std::vector<ChipPlace> places_;
    int romAreas_ = 0;
    bool inRomArea_ = false;
    bool bytesInOrder_ = false;
    bool sizeless_ = false;  // a chip without a size
    Phrase cannotMatch_;
    std::vector<KeptRom> kept_;  // the game's roms are its first `roms_`
    std::size_t roms_ = 0;
    std::vector<RomFields> fields_;
};

}  // namespace

bool ParseXmlDat(const std::string& text, const std::string& name, ParsedDat* dat, Phrase* error,
                 std::vector<ParsedDat>* lists) {
    // libxml2 sets itself up once, before any thread parses: the window
    // reads DATs on a thread of its own.
    static std::once_flag setUp;
    std::call_once(setUp, [] { xmlInitParser(); });
    XmlDatReader reader(name, dat, lists);
    return reader.Read(text, error);
}

}  // namespace tavrel
