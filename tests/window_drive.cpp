// Lists a folder in the real window (offscreen), then drops files on it, and
// prints the rows: a driver for script tests.
//
//   tavrel-window-drive FOLDER [DROPPED-FILE...]
#include <QApplication>
#include <QFile>
#include <QUrl>
#include <cstdio>

#include "ui/main_dialog.h"
#include "ui/result_list_model.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavrel-window-drive FOLDER [DROPPED-FILE...]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrel::MainDialog window(argv[1]);
    window.show();
    while (!window.FirstListingDone() || window.Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::printf("listed %d rows\n", window.Model()->rowCount());
    QList<QUrl> urls;
    for (int i = 2; i < argc; ++i) urls << QUrl::fromLocalFile(QFile::decodeName(argv[i]));
    const int recognised = window.DropUrls(urls);
    std::printf("dropped %d recognised\n", recognised);
    for (int row = 0; row < window.Model()->rowCount(); ++row) {
        std::printf("%s\n", window.Model()->CellText(row, 0).toUtf8().constData());
    }
    return 0;
}
