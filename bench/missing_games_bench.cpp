// Missing games at a collection's scale: a DAT of GAMES games of which none
// is found, shown in the Missing games dialog (offscreen), then typed into
// its filter a key at a time. Reports the time each keystroke takes until
// the table has painted, and the peak memory.
//
//   tavrel-missing-bench [GAMES]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "collections/dat_index.h"
#include "collections/dat_tally.h"
#include "ui/fixdat_writing.h"
#include "ui/missing_games_dialog.h"

// The resident set now, from /proc.
double ResidentMiB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 600000;
    std::string text = "clrmamepro ( name \"Bench\" version 1 )\n";
    char line[256];
    for (int i = 0; i < games; ++i) {
        std::snprintf(line, sizeof line,
                      "game ( name \"Game %d (Region %d) (Rev %d)\" rom ( name \"game%d.md\" size %d crc %08X ) )\n", i,
                      i % 7, i % 3, i, 131072 + i % 512, static_cast<unsigned>(i * 2654435761u));
        text += line;
    }
    auto dats = std::make_shared<tavrel::DatIndex>();
    std::string error;
    if (!tavrel::ParseDat(text, "bench.dat", *dats, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    text.clear();
    tavrel::DatTally tally(*dats);
    std::vector<tavrel::DatTally::Game> missing = tally.Games();
    const double before = ResidentMiB();
    QElapsedTimer opening;
    opening.start();
    auto owned = std::make_unique<tavrel::MissingGamesDialog>(dats, std::move(missing));
    tavrel::MissingGamesDialog& dialog = *owned;
    dialog.show();
    QApplication::processEvents();
    std::printf("games %d: dialog shown in %.0f ms\n", games, static_cast<double>(opening.nsecsElapsed()) / 1e6);
    double worst = 0;
    for (const char* typed : {"g", "ga", "gam", "game 4", "game 42", "game 421", "game 42", "game 4", "", "rev 2"}) {
        QElapsedTimer key;
        key.start();
        dialog.FilterBox()->setText(QString::fromUtf8(typed));
        dialog.Table()->viewport()->repaint();
        QApplication::processEvents();
        const double ms = static_cast<double>(key.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        std::printf("filter \"%s\": %d rows shown in %.1f ms\n", typed, dialog.Table()->model()->rowCount(), ms);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("slowest keystroke %.1f ms; peak %.0f MiB\n", worst, static_cast<double>(usage.ru_maxrss) / 1024);
    // The fixdat of every game, as Save as fixdat writes it (off the
    // window's thread there; timed here on this one).
    {
        tavrel::FixdatJob job;
        job.dats = dats;
        job.games = tally.Games();
        job.which = {0};
        char path[] = "/tmp/tavrel-bench-fixdat-XXXXXX";
        const int descriptor = ::mkstemp(path);
        if (descriptor >= 0) ::close(descriptor);
        job.paths = {path};
        job.replace = true;
        const double ahead = ResidentMiB();
        QElapsedTimer writing;
        writing.start();
        const tavrel::FixdatResult result = tavrel::WriteFixdats(job);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        std::printf("fixdat of %d games written in %.0f ms (%s); resident %.0f MiB before, peak so far %.0f MiB\n", games,
                    static_cast<double>(writing.nsecsElapsed()) / 1e6, result.failed.empty() ? "whole" : "FAILED", ahead,
                    static_cast<double>(after.ru_maxrss) / 1024);
        ::unlink(path);
    }
    // Closed: what the process keeps of the dialog's memory.
    const double open = ResidentMiB();
    owned.reset();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    std::printf("resident: %.0f MiB before the dialog, %.0f MiB with it, %.0f MiB after it closed\n", before, open,
                ResidentMiB());
    return 0;
}
