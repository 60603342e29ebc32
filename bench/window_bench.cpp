// Lists a folder in the real window (offscreen) and reports how long the
// listing took, the longest time the window's thread went without turning
// its event loop, and the peak memory.
//
//   tavrel-window-bench [--dat FILE] FOLDER [EXTRA-ROWS]
// With EXTRA-ROWS, that many file rows are added after the listing, and the
// time to show the list scrolled to its end is reported as well, then the
// time the filter box takes to narrow them (typed text, a broad and a
// narrow filter, then cleared). With --dat, the DAT loads as the window's
// DATs do, in the background: the time to the first rows and the time until
// the DAT column is filled in are reported.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "analysis/diagnostics.h"
#include "ui/main_dialog.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"

namespace {

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The time the filter box takes to show the rows that `text` leaves.
double FilterMs(tavrel::MainDialog& window, const QString& text) {
    QElapsedTimer filtering;
    filtering.start();
    window.FilterBox()->setText(text);
    window.ResultList()->viewport()->repaint();
    QApplication::processEvents();
    return Milliseconds(filtering);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dat;
    if (argc >= 3 && std::string(argv[1]) == "--dat") {
        dat = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tavrel-window-bench [--dat FILE] FOLDER [EXTRA-ROWS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrel::SetDiagnosticStream(nullptr);

    // A 1 ms timer on the window's thread: the longest gap between two of its
    // turns is the longest stall.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last != 0 && now - last > longestGap) longestGap = now - last;
        last = now;
    });
    clock.start();
    tick.start();

    const std::string folder = argv[1];
    QElapsedTimer listing;
    listing.start();
    tavrel::WindowStart start;
    if (!dat.empty()) start.datFiles = {dat};
    tavrel::MainDialog window(folder, nullptr, start);
    window.show();
    while (!window.FirstListingDone() || window.Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double seconds = static_cast<double>(listing.nsecsElapsed()) / 1e9;
    if (!dat.empty()) {
        // The DAT is read on its own thread: the window turns on meanwhile.
        while (window.DatsLoading() || window.Busy() || window.Model()->columnCount() != 22) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        std::printf("dat %s\nfirst_rows_seconds %.3f\ndat_column_seconds %.3f\nstall_while_dat_loads_ms %.1f\n",
                    dat.c_str(), seconds, static_cast<double>(listing.nsecsElapsed()) / 1e9,
                    static_cast<double>(longestGap) / 1e6);
    }
    const qint64 listingStall = longestGap;
    tick.stop();

    if (argc == 3) {
        const int extra = std::atoi(argv[2]);
        tavrel::InfoRow info{};
        std::snprintf(info.FileSize, sizeof info.FileSize, "131072");
        std::snprintf(info.Format, sizeof info.Format, "BIN,No Header");
        std::snprintf(info.SEGA_ID, sizeof info.SEGA_ID, "SEGA MEGA DRIVE");
        std::snprintf(info.CartnameE, sizeof info.CartnameE, "SAMPLE PROGRAM");
        std::snprintf(info.CheckSum, sizeof info.CheckSum, "Ok(4660)");
        std::snprintf(info.CRC16, sizeof info.CRC16, "6F91");
        std::snprintf(info.CRC32, sizeof info.CRC32, "CBF43926");
        QElapsedTimer adding;
        adding.start();
        std::vector<tavrel::StoredRow> rows;
        rows.reserve(static_cast<std::size_t>(extra));
        for (int i = 0; i < extra; ++i) {
            const std::string name = "image" + std::to_string(i) + ".bin";
            rows.push_back(tavrel::StoredRow::From(tavrel::MakeFileRow(name, info)));
        }
        window.Model()->AppendRows(std::move(rows));
        window.show();
        QApplication::processEvents();
        const double addSeconds = static_cast<double>(adding.nsecsElapsed()) / 1e9;
        QElapsedTimer scrolling;
        scrolling.start();
        window.ResultList()->scrollToBottom();
        window.ResultList()->viewport()->repaint();
        QApplication::processEvents();
        std::printf("extra_rows %d\nadd_and_show_seconds %.3f\nscroll_to_end_and_paint_ms %.1f\n", extra, addSeconds,
                    static_cast<double>(scrolling.nsecsElapsed()) / 1e6);
        // The first filter also folds every row's text once; later ones
        // search the folded texts.
        const double first = FilterMs(window, QStringLiteral("image7"));
        const double broad = FilterMs(window, QStringLiteral("sample"));
        const double narrow = FilterMs(window, QStringLiteral("image99999"));
        const double none = FilterMs(window, QStringLiteral("no such text"));
        const double cleared = FilterMs(window, QString());
        std::printf("filter_first_ms %.1f\nfilter_broad_ms %.1f\nfilter_narrow_ms %.1f\nfilter_nothing_ms %.1f\n"
                    "filter_cleared_ms %.1f\n",
                    first, broad, narrow, none, cleared);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\nseconds %.3f\nlongest_stall_ms %.1f\npeak_rss_mib %.1f\n", window.Model()->rowCount(),
                seconds, static_cast<double>(listingStall) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
