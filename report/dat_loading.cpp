/*
 * Reads the DATs given to the report tool. Folders are expanded into their DAT files before any
 * file is loaded, so a folder holding no DAT stops the run before anything is read. Each loaded
 * DAT's faults, unmatchable notes and copies left out go to standard error.
 */
#include "report/dat_loading.h"

#include <cstdio>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "collections/dat_index.h"
#include "common/report_writer.h"

namespace tavrel {

bool LoadGivenDats(const std::vector<std::string>& given, bool diagnostics, DatIndex* dats, int* status) {
    std::vector<std::string> datPaths;
    for (const std::string& path : given) {
        struct stat st {};
        // A path that cannot be stat'ed is still kept as a file, so LoadDat names its error.
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            datPaths.push_back(path);
            continue;
        }
        std::vector<std::string> fixdats;
        std::vector<std::pair<std::string, std::string>> passedOver;
        const std::vector<std::string> inside = DatFilesIn(path, &fixdats, &passedOver);
        // Fixdats are only noted and leave the status alone, unlike files passed over.
        for (const std::string& fixdat : fixdats) {
            std::fprintf(stderr, "tavrel-report: %s: passed over: a fixdat Tavrel wrote, no DAT\n",
                         QuoteName(fixdat).c_str());
        }
        for (const auto& [file, why] : passedOver) {
            std::fprintf(stderr, "tavrel-report: DAT not read: %s: %s\n", QuoteName(file).c_str(), why.c_str());
            *status = 1;
        }
        if (inside.empty()) {
            std::fprintf(stderr, "tavrel-report: DAT not read: %s: no DAT file in this folder (.dat, .xml or an SMDB .txt)\n",
                         QuoteName(path).c_str());
            return false;
        }
        datPaths.insert(datPaths.end(), inside.begin(), inside.end());
    }
    for (const std::string& file : datPaths) {
        std::string error;
        DatNotes notes;
        // LeftOutDats only grows, so counting it before the load lets the loop below name just the
        // copies this file added; sameAs indexes Dats().
        const std::size_t leftOut = dats->LeftOutDats().size();
        if (!LoadDat(file, *dats, &error, &notes)) {
            std::fprintf(stderr, "tavrel-report: DAT not read: %s\n", QuoteName(error).c_str());
            return false;
        }
        // With diagnostics every fault is named, otherwise only the shorter faults list.
        for (const std::string& warning : diagnostics ? notes.everyFault : notes.faults) {
            std::fprintf(stderr, "tavrel-report: %s\n", QuoteName(warning).c_str());
            *status = 1;
        }
        // Games of a software list that cannot be matched are no fault.
        for (const std::string& note : notes.unmatchable) std::fprintf(stderr, "tavrel-report: %s\n", QuoteName(note).c_str());
        for (std::size_t i = leftOut; i < dats->LeftOutDats().size(); ++i) {
            const DatIndex::LeftOut& same = dats->LeftOutDats()[i];
            std::fprintf(stderr, "tavrel-report: %s: left out: the same DAT as %s\n", QuoteName(same.file).c_str(),
                         QuoteName(dats->Dats()[same.sameAs].file).c_str());
        }
    }
    return true;
}

}  // namespace tavrel
