// Tavrel: the window program.
#include <QApplication>
#include <QFile>
#include <string>

#include "ui/main_dialog.h"
#include "ui/version_info.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(tavrel::version::kInternalName));
    QApplication::setApplicationVersion(QString::fromUtf8(tavrel::version::kApplicationVersion));
    QApplication::setDesktopFileName(QStringLiteral("tavrel"));
    app.setProperty("FileDescription", QString::fromUtf8(tavrel::version::kFileDescription));
    app.setProperty("FileVersion", QString::fromUtf8(tavrel::version::kFileVersion));
    app.setProperty("OriginalFilename", QString::fromUtf8(tavrel::version::kOriginalFilename));
    app.setProperty("ProductName", QString::fromUtf8(tavrel::version::kProductName));
    app.setProperty("ProductVersion", QString::fromUtf8(tavrel::version::kProductVersion));
    app.setWindowIcon(QIcon(QStringLiteral(":/res/app-icon.png")));

    const QByteArray executable = QFile::encodeName(QApplication::applicationFilePath());
    tavrel::MainDialog dialog(std::string(executable.constData(), static_cast<std::size_t>(executable.size())));
    dialog.exec();
    return 0;
}
