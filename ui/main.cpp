// Tavrel: the window program.
//
//   tavrel [--dat FILE]... [PATH...]
//
// One folder is listed first; files, or several paths, are taken as a drop,
// their rows shown at once (DAT files among them loaded and remembered).
// With no folder, the folder listed when the window was last closed is
// listed, or on a first run the working folder. DAT files come from --dat,
// from the folder $XDG_DATA_HOME/tavrel/dats and from earlier drops.
#include <QApplication>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "collections/dat_index.h"
#include "listing/window_arguments.h"
#include "ui/app_icon.h"
#include "ui/main_dialog.h"
#include "ui/translations.h"
#include "ui/version_info.h"
#include "ui/window_settings.h"

namespace {

const char kUsage[] =
    "Usage: tavrel [--dat FILE]... [-r] [PATH...]\n"
    "\n"
    "Lists a folder of Mega Drive / Genesis / 32X cartridge images with their decoded\n"
    "headers. DAT files among the paths are loaded and remembered as a dropped DAT\n"
    "is; of the other paths, one FOLDER is listed first, and FILES (or several paths)\n"
    "are analysed as if dropped on the window. Without a folder the window lists the\n"
    "folder it listed when it was last closed, or on a first run the working folder.\n"
    "\n"
    "  --dat FILE  verify images against a DAT file of known good dumps; every\n"
    "              *.dat and *.xml in $XDG_DATA_HOME/tavrel/dats (by default\n"
    "              ~/.local/share/tavrel/dats) is loaded too\n"
    "  -r, --recursive\n"
    "              include subfolders: list every folder below too (remembered)\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The DAT files kept in the user's data folder, in name order.
std::vector<std::string> KeptDats() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else if (home != nullptr) {
        folder = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return tavrel::DatFilesIn(folder + "/tavrel/dats");
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The report tool beside this program, as the user can type it.
std::string ReportToolPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "tavrel-report";
    std::string path(self, static_cast<std::size_t>(n));
    path.resize(path.rfind('/') + 1);
    path += "tavrel-report";
    return ::access(path.c_str(), X_OK) == 0 ? path : "tavrel-report";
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

    // Without a display the toolkit would abort with advice to reinstall:
    // say what is missing, and where the same rows are to be had.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool displayed = (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0 &&
                            std::strncmp(platform, "wayland", 7) != 0) ||
                           Set("DISPLAY") || Set("WAYLAND_DISPLAY");
    if (!displayed) {
        std::fprintf(stderr,
                     "tavrel: needs a graphical display (X11 or Wayland) and none is set (DISPLAY, WAYLAND_DISPLAY); "
                     "%s gives the same rows in a terminal\n",
                     ReportToolPath().c_str());
        return 1;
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
    const tavrel::Translations translations(QLocale::system().uiLanguages());

    std::vector<std::string> paths;
    std::vector<std::string> datFiles = KeptDats();
    bool options = true;
    bool recursive = false;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
            continue;
        }
        if (options && std::strcmp(argv[i], "--dat") == 0) {
            if (++i >= argc) {
                std::fputs("tavrel: --dat needs a file\n", stderr);
                return 2;
            }
            datFiles.emplace_back(argv[i]);
            continue;
        }
        if (options && (std::strcmp(argv[i], "-r") == 0 || std::strcmp(argv[i], "--recursive") == 0)) {
            recursive = true;
            continue;
        }
        if (options && std::strncmp(argv[i], "--dat=", 6) == 0) {
            datFiles.emplace_back(argv[i] + 6);
            continue;
        }
        if (options && argv[i][0] == '-' && argv[i][1] != '\0') {
            // The toolkit has taken its own options out already.
            std::fprintf(stderr, "tavrel: unknown option %s\nTry 'tavrel --help' for more information.\n", argv[i]);
            return 2;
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
    tavrel::WindowStart with;
    with.datFiles = datFiles;
    with.droppedDats = arguments.datFiles;
    with.drop = arguments.dropped;
    if (recursive) with.includeSubfolders = true;
    tavrel::MainDialog window(start, nullptr, with);
    window.show();
    return app.exec();
}
