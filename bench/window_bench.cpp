// Lists a folder in the real window (offscreen) and reports how long the
// listing took, the longest time the window's thread went without turning
// its event loop, and the peak memory.
//
//   tavrel-window-bench FOLDER [EXTRA-ROWS]
// With EXTRA-ROWS, that many file rows are added after the listing, and the
// time to show the list scrolled to its end is reported as well.
#include <QApplication>
#include <QElapsedTimer>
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

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tavrel-window-bench FOLDER [EXTRA-ROWS]\n");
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
    tavrel::MainDialog window(folder);
    const double seconds = static_cast<double>(listing.nsecsElapsed()) / 1e9;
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
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\nseconds %.3f\nlongest_stall_ms %.1f\npeak_rss_mib %.1f\n", window.Model()->rowCount(),
                seconds, static_cast<double>(listingStall) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
