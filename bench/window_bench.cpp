// Lists a folder in the real window (offscreen) and reports how long the
// listing took, the longest time the window's thread went without turning
// its event loop, and the peak memory.
//
//   tavrel-window-bench FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "analysis/diagnostics.h"
#include "ui/main_dialog.h"
#include "ui/result_list_model.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrel-window-bench FOLDER\n");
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
    tavrel::MainDialog window(folder + "/tavrel");
    const double seconds = static_cast<double>(listing.nsecsElapsed()) / 1e9;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\nseconds %.3f\nlongest_stall_ms %.1f\npeak_rss_mib %.1f\n", window.Model()->rowCount(),
                seconds, static_cast<double>(longestGap) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
