/*
 * Reads tavrel-report's command line through one static table of Option entries, each holding its
 * long and short names, its value's name, an apply function that writes into ReportOptions and
 * returns a refusal reason or "", and its help text. ParseReportOptions walks argv, takes
 * arguments that do not start with '-' (and all after "--") as PATHs, finds each option's entry,
 * takes its value from "=" or from the next argument, and applies it; Conflicts then checks the
 * finished options as a whole. ReportUsage builds the help from the same entries, so each option's
 * name and help come from one place. Modes are set only through SetMode, which refuses a second,
 * different mode.
 */
#include "report/options.h"

#include <cstdlib>
#include <functional>

namespace tavrel {

namespace {

// An option: its names, its value's name ("" for a flag), what it does to
// the options (a reason for refusing its value, or ""), and its help.
struct Option {
    const char* name;
    const char* shortName;  // "" for none
    // "" for a flag; any other text makes the option need a value, given as "--name=VALUE" or as
    // the next argument.
    const char* value;
    std::function<std::string(ReportOptions&, const std::string&)> apply;
    // May hold '\n'; ReportUsage indents each following line to the help column.
    const char* help;
};

// The default case covers kRows, which is never named: SetMode names options.mode only when it is
// not kRows, and Conflicts names it only for the header modes.
const char* ModeName(ReportMode mode) {
    switch (mode) {
        case ReportMode::kMissing: return "--missing";
        case ReportMode::kHave: return "--have";
        case ReportMode::kExplain: return "--explain";
        case ReportMode::kCheck: return "--check";
        case ReportMode::kFixTo: return "--fix-to";
        default: return "";
    }
}

// Giving the same mode twice is accepted; two different ones are refused, e.g. "--missing --have"
// gives "--missing and --have exclude each other".
std::string SetMode(ReportOptions& options, ReportMode mode) {
    if (options.mode != ReportMode::kRows && options.mode != mode) {
        return std::string(ModeName(options.mode)) + " and " + ModeName(mode) + " exclude each other";
    }
    options.mode = mode;
    return {};
}

// An option that only sets a flag, or only asks for a mode.
std::function<std::string(ReportOptions&, const std::string&)> Flag(bool ReportOptions::*flag) {
    // The value is ignored and setting the flag again changes nothing, so a repeated flag is
    // harmless.
    return [flag](ReportOptions& o, const std::string&) {
        o.*flag = true;
        return std::string();
    };
}
std::function<std::string(ReportOptions&, const std::string&)> Mode(ReportMode mode) {
    return [mode](ReportOptions& o, const std::string&) { return SetMode(o, mode); };
}

const std::vector<Option>& Options() {
    // Built once, on the first call. Order counts: ParseReportOptions takes the first entry that
    // matches, and the help lists the entries in this order.
    static const std::vector<Option> table = {
        {"--format", "", "FORMAT",
         [](ReportOptions& o, const std::string& v) -> std::string {
             // tsv, csv and json replace each other, the last given winning; xml sets only the xml
             // flag and leaves format as it was, so Conflicts judges the two separately.
             if (v == "tsv") {
                 o.format = ReportFormat::kTsv;
             } else if (v == "csv") {
                 o.format = ReportFormat::kCsv;
             } else if (v == "json") {
                 o.format = ReportFormat::kJson;
             } else if (v == "xml") {
                 o.xml = true;
             } else {
                 return "unknown format '" + v + "'";
             }
             return {};
         },
         "tsv (the default), csv (RFC 4180) or json"},
        {"--diagnostics", "", "",
         Flag(&ReportOptions::diagnostics),
         "write the analysis' diagnostic lines to standard error, each\n"
         "after the name of the file it is about, and every game a\n"
         "DAT leaves out for a fault"},
        {"--jobs", "", "N",
         [](ReportOptions& o, const std::string& v) -> std::string {
             char* end = nullptr;
             const unsigned long jobs = std::strtoul(v.c_str(), &end, 10);
             // strtoul turns "-1" into a huge value, hence the explicit '-' test; *end must be the
             // terminator, so "8x" is refused, and an empty value is refused before end is read.
             if (v.empty() || *end != '\0' || v[0] == '-' || jobs < 1 || jobs > 256) {
                 return "--jobs takes a whole number from 1 to 256";
             }
             o.jobs = static_cast<unsigned>(jobs);
             return {};
         },
         "analyse N files at a time (default: one per core)"},
        {"--recursive", "-r", "",
         Flag(&ReportOptions::recursive),
         "list every folder below each FOLDER, rows named by their\n"
         "path below it"},
        {"--dat", "", "FILE|FOLDER",
         [](ReportOptions& o, const std::string& v) -> std::string {
             // Each --dat adds one entry, so the option can be given several times.
             if (v.empty()) return "--dat needs a file";
             o.dats.push_back(v);
             return {};
         },
         "verify images against a DAT file of known good dumps\n"
         "(Logiqx XML, clrmamepro, a MAME software list or an SMDB\n"
         "hash list, or a zip or 7z of them); adds the DAT column. A\n"
         "FOLDER gives every .dat and .xml file in it and every .txt\n"
         "that is an SMDB list"},
        {"--missing", "", "", Mode(ReportMode::kMissing),
         "instead of the rows, every game of the DATs not found\n"
         "whole: its roms that no image is (DAT, Game, ROM, Size,\n"
         "CRC32, SHA1); with --format xml, those roms as a Logiqx XML\n"
         "DAT (a fixdat) of the one DAT given"},
        {"--fixdat-dir", "", "DIR",
         [](ReportOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "--fixdat-dir needs a folder";
             // A later --fixdat-dir replaces an earlier one.
             o.fixdatDir = v;
             return {};
         },
         "with --missing, also write one fixdat for each DAT that\n"
         "lacks roms into DIR, named \"<name> (<version>) (fixdat).xml\",\n"
         "never over a file already there"},
        {"--have", "", "", Mode(ReportMode::kHave),
         "instead of the rows, every game of which a rom was found,\n"
         "with each file that is one (DAT, Game, FileName)"},
        {"--explain", "", "", Mode(ReportMode::kExplain),
         "instead of the rows, each image's header field by field:\n"
         "its offsets in the ROM and in the file, its bytes, the\n"
         "column text, and each fault with the bytes that mend it;\n"
         "with --format json, one JSON array of those pages, each\n"
         "fix's bytes as data (\"writes\": file offset and bytes)"},
        {"--check", "", "", Mode(ReportMode::kCheck),
         "print nothing but each image's faults of the system name\n"
         "(\"SEGA\" at 0x100, as the console checks), the checksum\n"
         "(the words from 0x200 to the end of the image as it runs,\n"
         "whatever the layout) and the ROM range, one line each on\n"
         "standard error (FILE: field: problem; fix: ...), exit\n"
         "status 1 if any or if a FILE given holds no cartridge header"},
        {"--fix-to", "", "FILE",
         [](ReportOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "--fix-to needs a file to write";
             // fixTo is stored before the mode is checked, so HeaderMode finds it whenever the
             // mode is kFixTo.
             o.fixTo = v;
             return SetMode(o, ReportMode::kFixTo);
         },
         "write a corrected copy of the one image PATH names to FILE,\n"
         "in the image's own layout, with every fix --explain gives\n"
         "that writes bytes (an odd-sized image padded by one 00\n"
         "byte); never over a file already there, never the input;\n"
         "written with nothing to fix too (\"nothing to fix, copied\").\n"
         "Says what it fixed, what needs your choice (a serial, a\n"
         "region, an SRAM type), and what it wrote; exit status 1 while\n"
         "the copy still fails --check"},
        {"--help", "-h", "",
         Flag(&ReportOptions::help),
         "show this text"},
        {"--version", "", "",
         Flag(&ReportOptions::version),
         "show the version"},
    };
    return table;
}

// What does not go together, or lacks what it needs.
std::string Conflicts(const ReportOptions& o) {
    // The checks run in order and only the first that applies is reported, so with no PATH that is
    // the only complaint.
    const bool header = o.mode == ReportMode::kExplain || o.mode == ReportMode::kCheck || o.mode == ReportMode::kFixTo;
    const bool tally = o.mode == ReportMode::kMissing || o.mode == ReportMode::kHave;
    if (o.paths.empty()) return "no PATH given";
    if (header && (o.fixdatDir || !o.dats.empty())) {
        return std::string(ModeName(o.mode)) + " reads headers: it takes no DAT and no --fixdat-dir";
    }
    // Only the default is allowed; since the default is tsv, an explicit "--format tsv" passes
    // unnoticed.
    if ((o.mode == ReportMode::kCheck || o.mode == ReportMode::kFixTo) && (o.format != ReportFormat::kTsv || o.xml)) {
        return std::string(ModeName(o.mode)) + " prints no report: it takes no --format";
    }
    // The default tsv stands for the text page here, so only json may be asked for.
    if (o.mode == ReportMode::kExplain && (o.xml || o.format == ReportFormat::kCsv)) {
        return "--explain takes --format json alone";
    }
    // Recursion is refused too, since it would turn one folder into many images.
    if (o.mode == ReportMode::kFixTo && (o.paths.size() != 1 || o.recursive)) {
        return "--fix-to corrects one image: give one PATH, a file or ARCHIVE#MEMBER";
    }
    if (o.xml && o.mode != ReportMode::kMissing) return "--format xml writes the missing games: it needs --missing";
    if (o.fixdatDir && o.mode != ReportMode::kMissing) return "--fixdat-dir writes the missing games: it needs --missing";
    // --fixdat-dir and --format xml are checked first, so with them a missing --dat is not what
    // gets reported.
    if (tally && o.dats.empty()) return "--missing and --have need a DAT (--dat)";
    return {};
}

}  // namespace

bool ParseReportOptions(int argc, char** argv, ReportOptions* options, std::string* error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "-" and empty arguments are PATHs too, as is everything after "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options->paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* found = nullptr;
        std::optional<std::string> value;
        // Matching is exact: "--jobs=4" matches --jobs with value "4", while "--help=x" matches
        // nothing, since --help takes no value, and is an unknown option; no abbreviation is
        // accepted and a short name takes no attached value.
        for (const Option& option : Options()) {
            const std::string name = option.name;
            if (arg == name || (option.shortName[0] != '\0' && arg == option.shortName)) {
                found = &option;
            } else if (option.value[0] != '\0' && arg.rfind(name + "=", 0) == 0) {
                found = &option;
                value = arg.substr(name.size() + 1);
            }
            if (found != nullptr) break;
        }
        if (found == nullptr) {
            *error = "unknown option '" + arg + "'";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--fix-to --check" names
        // a file "--check".
        if (found->value[0] != '\0' && !value) {
            if (i + 1 >= argc) {
                *error = std::string(found->name) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        *error = found->apply(*options, value.value_or(""));
        if (!error->empty()) return false;
        // Help and the version are answered whatever else is given.
        if (options->help || options->version) return true;
    }
    *error = Conflicts(*options);
    return error->empty();
}

std::string ReportUsage() {
    std::string text =
        "Usage: tavrel-report [--format tsv|csv|json] [--diagnostics] [--jobs N] [--dat FILE|FOLDER]... [-r] PATH...\n"
        "       tavrel-report --dat FILE|FOLDER... --missing [--format tsv|csv|json|xml] [--fixdat-dir DIR] [-r] PATH...\n"
        "       tavrel-report --dat FILE|FOLDER... --have [--format tsv|csv|json] [-r] PATH...\n"
        "       tavrel-report --explain [--format json] [-r] PATH...\n"
        "       tavrel-report --check [-r] PATH...\n"
        "       tavrel-report --fix-to FILE IMAGE\n"
        "\n"
        "Prints the rows that the Tavrel window shows, with the 21 column titles first\n"
        "(22 with --dat: the DAT column follows CRC32).\n"
        "A FOLDER lists as the window lists that folder text: the \"..\" row, its folders,\n"
        "then every file in which a cartridge header is found. A FILE gives one row when\n"
        "a cartridge header is found in it; one without is named on standard error.\n"
        "With several PATHs, file rows are named by the PATH they were found under.\n"
        "\n";
    // The column where every help text starts.
    constexpr std::size_t kIndent = 19;
    for (const Option& option : Options()) {
        // E.g. "  -r, --recursive" is 17 characters and gets two spaces; "  --dat FILE|FOLDER" is
        // exactly 19, not less than kIndent, so its help starts on the next line.
        std::string left = std::string("  ") + (option.shortName[0] != '\0' ? std::string(option.shortName) + ", " : "") +
                           option.name + (option.value[0] != '\0' ? std::string(" ") + option.value : "");
        // An option too long for the column has its text on the next line.
        left += left.size() < kIndent ? std::string(kIndent - left.size(), ' ') : "\n" + std::string(kIndent, ' ');
        text += left;
        // Each newline in the help is followed by the indent, keeping every line of one option's
        // help in the column.
        for (const char* c = option.help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(kIndent, ' ');
        }
        text += '\n';
    }
    text +=
        "\n"
        "Reading the columns: CheckSum \"Ok(N)\" when the stored checksum is the sum of\n"
        "the 16-bit words after the header, else \"Bad(stored,CALC = computed(+/-d))\";\n"
        "in the SMD and MD layouts it sums whole 16 KiB stretches, where --explain,\n"
        "--check and --fix-to sum the image as it runs (the page says both where they\n"
        "differ). ROMSize is the header's ROM end - start + 1, \"(Size Mismatch)\" when\n"
        "the image is not that long; --explain says what to write where.\n"
        "\n"
        "Exit status: 0 when all went well; 1 when something could not be read or\n"
        "examined (named on standard error; every row that could be made is written)\n"
        "or a DAT game was left out for a fault, with --check when an image's system\n"
        "name, checksum, ROM range or size is wrong, or with --fix-to when the copy\n"
        "could not be written or still fails --check; 2 for bad usage, a DAT that\n"
        "cannot be read, or with --missing or --have a PATH that does not exist.\n"
        "The manual page (man tavrel-report) has them as a table.\n";
    return text;
}

}  // namespace tavrel
