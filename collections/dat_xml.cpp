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

class XmlDatReader {
public:
    XmlDatReader(const std::string& name, ParsedDat* dat) : name_(name), dat_(dat) {
        std::memset(&sax_, 0, sizeof sax_);
        sax_.initialized = XML_SAX2_MAGIC;
        sax_.startElementNs = &XmlDatReader::OnStart;
        sax_.endElementNs = &XmlDatReader::OnEnd;
        sax_.characters = &XmlDatReader::OnText;
        sax_.cdataBlock = &XmlDatReader::OnText;
        sax_.entityDecl = &XmlDatReader::OnEntityDeclaration;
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

    bool Read(const std::string& text, std::string* error) {
        context_ = xmlCreatePushParserCtxt(&sax_, this, nullptr, 0, name_.c_str());
        if (context_ == nullptr) {
            *error = name_ + ": out of memory";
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
            if (!error_.empty() || last) break;
        }
        if (error_.empty() && !sawRoot_) error_ = name_ + ": not a DAT file";
        if (!error_.empty()) {
            *error = error_;
            return false;
        }
        return true;
    }

private:
    static void OnStart(void* context, const xmlChar* element, const xmlChar*, const xmlChar*, int, const xmlChar**,
                        int attributes, int, const xmlChar** values) {
        static_cast<XmlDatReader*>(context)->Start(View(element), attributes, values);
    }
    static void OnEnd(void* context, const xmlChar* element, const xmlChar*, const xmlChar*) {
        static_cast<XmlDatReader*>(context)->End(View(element));
    }
    static void OnText(void* context, const xmlChar* text, int length) {
        auto* reader = static_cast<XmlDatReader*>(context);
        if (reader->collecting_ == reader->depth_) {
            reader->collected_.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        }
    }
    static void OnEntityDeclaration(void* context, const xmlChar* entity, int, const xmlChar*, const xmlChar*, xmlChar*) {
        static_cast<XmlDatReader*>(context)->Fail("the document type declares the entity \"" +
                                                  std::string(View(entity)) + "\"; DATs with entities are not read");
    }
    // The parser's faults and warnings: a fault refuses the text; so does
    // an entity it does not know (it would otherwise stand in a name as
    // "&x;").
    static void OnError(void* context, xmlErrorPtr fault) {
        if (fault == nullptr) return;
        auto* reader = static_cast<XmlDatReader*>(context);
        if (fault->level < XML_ERR_ERROR && fault->code != XML_WAR_UNDECLARED_ENTITY) return;
        std::string message = fault->message != nullptr ? fault->message : "not well-formed";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (reader->error_.empty() && fault->code == XML_ERR_DOCUMENT_EMPTY) {
            reader->error_ = reader->name_ + ": not a DAT file";
        } else if (reader->error_.empty() && fault->code == XML_ERR_DOCUMENT_END && reader->depth_ > 0) {
            // The parser says "extra content" of a text that ends early.
            reader->error_ = Where(reader->name_, reader->Line()) + "the text ends inside <" + reader->root_ +
                             ">, which is not closed (not well-formed XML)";
        } else if (reader->error_.empty()) {
            reader->error_ = Where(reader->name_, static_cast<std::size_t>(std::max(fault->line, 1))) + message +
                             (fault->code == XML_WAR_UNDECLARED_ENTITY ? " (no entity is read from outside a DAT)"
                                                                       : " (not well-formed XML)");
        }
        xmlStopParser(reader->context_);
    }

    // Stops the reader with `reason` at the line it is on.
    void Fail(const std::string& reason) {
        if (error_.empty()) error_ = Where(name_, Line()) + reason;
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
        ++depth_;
        if (depth_ == 1) {
            sawRoot_ = true;
            root_ = tag;
            if (tag == "mame") {
                // A MAME list has no header: its build is its version.
                dat_->info.version = Attribute(attributes, values, "build");
            } else if (tag != "datafile") {
                return Fail("not a DAT file: <" + std::string(tag) + "> is neither <datafile> nor <mame>");
            }
            return;
        }
        if (depth_ == 2) {
            inHeader_ = tag == "header";
            inGame_ = IsGameElement(tag);
            if (inGame_) {
                gameName_ = Attribute(attributes, values, "name");
                gameSerial_ = Attribute(attributes, values, "serial");
                roms_ = 0;
            }
            return;
        }
        if (depth_ != 3) return;
        if (inHeader_ && (tag == "name" || tag == "version")) return Collect();
        if (!inGame_) return;
        if (tag == "serial" && gameSerial_.empty()) return Collect();
        if (tag != "rom") return;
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
            collecting_ = 0;
        }
        if (depth_ == 2 && inGame_) TakeKeptGame();
        if (depth_ == 2) inHeader_ = inGame_ = false;
        --depth_;
    }

    void TakeKeptGame() {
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
        TakeGame(name_, gameName_, gameSerial_, fields_, dat_);
    }

    const std::string& name_;
    ParsedDat* dat_;
    xmlSAXHandler sax_;
    xmlParserCtxtPtr context_ = nullptr;
    std::string error_;
    int depth_ = 0;
    int collecting_ = 0;  // the depth of the element whose text is collected, 0 for none
    std::string collected_;
    bool sawRoot_ = false;
    std::string root_;
    bool inHeader_ = false;
    bool inGame_ = false;
    std::string gameName_, gameSerial_;
    std::vector<KeptRom> kept_;  // the game's roms are its first `roms_`
    std::size_t roms_ = 0;
    std::vector<RomFields> fields_;
};

}  // namespace

bool ParseXmlDat(const std::string& text, const std::string& name, ParsedDat* dat, std::string* error) {
    XmlDatReader reader(name, dat);
    return reader.Read(text, error);
}

}  // namespace tavrel
