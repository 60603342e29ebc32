/*
 * Makes the --missing and --have reports. Each PATH is listed through ListPath into a TallySink
 * that hands only file rows to a DatTally; the tallied games are then filtered and written to
 * stdout as a fixdat, a table of missing roms, or a DAT/Game/FileName table. Optionally one fixdat
 * per lacking DAT is written into a folder, and a one-line summary goes to standard error last.
 * The caller must supply setup.dats, which main sets whenever a --dat was given, and Conflicts
 * requires one in these modes.
 */
#include "report/tally_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/diagnostics.h"
#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "listing/scan_worker.h"

namespace tavrel {

namespace {

// A listing's rows for a tally of what of the DATs they hold.
class TallySink : public RowSink {
public:
    explicit TallySink(DatTally& tally) : tally_(tally) {}
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override {
        // Only rows whose second cell is "File" count, so folder rows such as ".." never reach the
        // tally.
        if (row.cells[1] == "File") tally_.Row(row.cells[0], row.datRoms);
    }
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

private:
    DatTally& tally_;
};

// One fixdat for each DAT that lacks roms, never over a file already there.
bool WriteFixdats(const std::string& folder, const DatIndex& dats, const std::vector<DatTally::Game>& games) {
    bool written = true;
    const std::vector<std::size_t> lacking = DatsWithMissingRoms(games);
    const std::vector<std::string> names = FixdatFileNames(dats, lacking);
    // lacking and names run in step: names[i] is the file name for DAT lacking[i].
    for (std::size_t i = 0; i < lacking.size(); ++i) {
        const std::size_t dat = lacking[i];
        const std::string path = JoinFolderPath(folder, names[i]);
        int error = 0;
        if (WriteFixdatFile(path, false, dats, dat, games, &error)) {
            // A name made distinct from another DAT's says whose it is.
            const bool renamed = names[i] != FixdatFileName(dats, dat);
            std::fprintf(stderr, "tavrel-report: wrote %s%s%s\n", QuoteName(path).c_str(),
                         renamed ? ", the fixdat of " : "", renamed ? QuoteName(dats.Dats()[dat].file).c_str() : "");
        } else {
            std::fprintf(stderr, "tavrel-report: %s: not written: %s\n", QuoteName(path).c_str(),
                         error == EEXIST ? "a file of that name is there already" : std::strerror(error));
            written = false;
        }
    }
    return written;
}

}  // namespace

int ReportTally(const std::vector<std::string>& paths, const TallyRequest& request, const ListingSetup& setup) {
    const DatIndex& dats = *setup.dats;
    int status = 0;
    DatTally tally(dats);
    TallySink sink(tally);
    for (const std::string& path : paths) {
        // A PATH that could not be fully examined sets status 1 but the tally goes on with the
        // rest.
        if (!ListPath(path, sink, setup)) status = 1;
    }
    std::vector<DatTally::Game> games = tally.Games();
    // Missing: every game that lacks a rom (an incomplete one with only
    // what it lacks); had: every game of which a rom was found.
    std::erase_if(games, [&](const DatTally::Game& game) { return request.missing ? game.Complete() : game.files.empty(); });
    std::size_t roms = 0;
    // With --missing this counts the roms each kept game lacks; with --have, the files found for
    // it.
    for (const DatTally::Game& game : games) roms += request.missing ? game.absent.size() : game.files.size();
    if (request.xml) {
        // Index 0 is the only DAT here: main refuses --format xml when more than one DAT was
        // loaded.
        WriteFixdat(stdout, dats, 0, games);
    } else if (request.missing) {
        ReportWriter writer(stdout, request.format,
                            std::vector<std::string>(kMissingColumnTitles, kMissingColumnTitles + kMissingColumnCount));
        writer.Begin();
        for (const std::vector<std::string>& record : MissingRomRecords(dats, games)) writer.WriteRecord(record);
        writer.End();
    } else {
        ReportWriter writer(stdout, request.format, {"DAT", "Game", "FileName"});
        writer.Begin();
        for (const DatTally::Game& game : games) {
            for (const std::string& file : game.files) writer.WriteRecord({dats.DisplayName(game.dat), game.Label(), file});
        }
        writer.End();
    }
    // Runs after the stdout report, so a folder that cannot take the fixdats still leaves the
    // report written, with status 1.
    if (request.fixdatDir && !WriteFixdats(*request.fixdatDir, dats, games)) status = 1;
    std::size_t gamesInAll = 0;
    for (const DatInfo& dat : dats.Dats()) gamesInAll += dat.games;
    // Flushing stdout first puts the summary after the report when both go to one terminal.
    std::fflush(stdout);
    // The summary says "1 rom" or "1 file" for a count of one and adds the "s" for any other
    // count, zero included.
    std::fprintf(stderr, "tavrel-report: %s of %s games %s (%s %s%s)\n", GroupedDigits(games.size()).c_str(),
                 GroupedDigits(gamesInAll).c_str(), request.missing ? "missing" : "found", GroupedDigits(roms).c_str(),
                 request.missing ? "rom" : "file", roms == 1 ? "" : "s");
    return status;
}

}  // namespace tavrel
