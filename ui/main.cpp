// Tavrel: the window program.
//
//   tavrel [PATH...]
//
// One folder is listed first; files, or several paths, are taken as a drop.
// With no folder, the folder listed when the window was last closed is
// listed, or on a first run the working folder.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "listing/window_arguments.h"
#include "ui/app_icon.h"
#include "ui/main_dialog.h"
#include "ui/translations.h"
#include "ui/version_info.h"
#include "ui/window_settings.h"

namespace {

const char kUsage[] =
    "Usage: tavrel [PATH...]\n"
    "\n"
    "Lists a folder of Mega Drive / Genesis / 32X cartridge images with their decoded\n"
    "headers. One FOLDER is listed first; FILES (or several paths) are analysed as if\n"
    "dropped on the window. Without a folder the window lists the folder it listed\n"
    "when it was last closed, or on a first run the working folder.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    // Options that need no display are answered before the toolkit starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavrel %s\n", tavrel::version::kApplicationVersion);
            return 0;
        }
    }

    QApplication app(argc, argv);  // takes the toolkit's own options out of argv
    // The X window class and the desktop entry share the name "tavrel".
    QApplication::setApplicationName(QStringLiteral("tavrel"));
    QApplication::setApplicationVersion(QString::fromUtf8(tavrel::version::kApplicationVersion));
    QApplication::setDesktopFileName(QStringLiteral("tavrel"));
    app.setProperty("InternalName", QString::fromUtf8(tavrel::version::kInternalName));
    app.setProperty("FileDescription", QString::fromUtf8(tavrel::version::kFileDescription));
    app.setProperty("FileVersion", QString::fromUtf8(tavrel::version::kFileVersion));
    app.setProperty("OriginalFilename", QString::fromUtf8(tavrel::version::kOriginalFilename));
    app.setProperty("ProductName", QString::fromUtf8(tavrel::version::kProductName));
    app.setProperty("ProductVersion", QString::fromUtf8(tavrel::version::kProductVersion));
    app.setWindowIcon(tavrel::AppIcon());
    tavrel::InstallJapaneseTranslations(app);

    std::vector<std::string> paths;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
            continue;
        }
        paths.emplace_back(argv[i]);
    }
    const std::string workingFolder = WorkingFolder();
    const tavrel::WindowArguments arguments = tavrel::ParseWindowArguments(paths, workingFolder);
    for (const std::string& problem : arguments.problems) std::fprintf(stderr, "tavrel: %s\n", problem.c_str());

    std::string start = workingFolder;
    if (arguments.startFolder) {
        start = *arguments.startFolder;
    } else if (const std::optional<std::string> last = tavrel::WindowSettings().LastFolder(); last && IsFolder(*last)) {
        start = *last;
    }
    tavrel::MainDialog window(start);
    window.show();
    if (!arguments.dropped.empty()) {
        QTimer::singleShot(0, &window, [&window, &arguments] { window.DropPaths(arguments.dropped); });
    }
    return app.exec();
}
