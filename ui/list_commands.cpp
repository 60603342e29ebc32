/*
 * Commands behind the result list: writing chosen rows as a report into memory or a file, opening
 * the folder that holds a row's file, and showing a file's header explanation. WriteRows feeds
 * each row's cells and image to a ReportWriter; RowsAsReport and SaveReport differ only in where
 * the stream goes, and SaveListAs picks the format from the final file name. Paths stay byte
 * strings until shown, crossing to QString through QFile::encodeName and decodeName. The last save
 * folder persists in QSettings under "dialogs/lastSaveFolder".
 */
#include "ui/list_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QMessageBox>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "common/header_explanation.h"
#include "ui/header_details_dialog.h"
#include "ui/path_text.h"
#include "ui/result_list_model.h"

namespace tavrel {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void WriteRows(std::FILE* out, const ResultListModel& model, const std::vector<int>& rows, ReportFormat format) {
    // The writer is told model.columnCount() columns, while each row view is filled for
    // kColumnCount cells.
    ReportWriter writer(out, format, static_cast<std::size_t>(model.columnCount()));
    writer.Begin();
    for (int row : rows) {
        RowView view;
        for (std::size_t column = 0; column < kColumnCount; ++column) {
            view.cells[column] = model.CellBytes(row, static_cast<int>(column));
        }
        view.image = model.ImageOf(row);
        writer.WriteRow(view);
    }
    writer.End();
}

}  // namespace

std::string RowPath(const std::string& listedFolder, std::string_view name) {
    // Absolute names are kept as they are; others are joined with exactly one slash. Example:
    // ("/roms/", "a.gb") and ("/roms", "a.gb") both give "/roms/a.gb".
    if (!name.empty() && name.front() == '/') return std::string(name);
    if (listedFolder.empty()) return std::string(name);
    std::string path = listedFolder;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string ContainingFolder(const std::string& path) {
    std::string file = path;
    // Example: "/x/set.zip#in.gb" is not a file but "/x/set.zip" is, so the folder is "/x".
    // Prefixes are tried left to right, so the shortest one that is a file wins.
    if (!IsRegularFile(file)) {
        // An archive's member: the archive is the first prefix before a "#"
        // that is a file.
        for (std::size_t hash = path.find('#'); hash != std::string::npos; hash = path.find('#', hash + 1)) {
            if (IsRegularFile(path.substr(0, hash))) {
                file = path.substr(0, hash);
                break;
            }
        }
    }
    const std::size_t slash = file.find_last_of('/');
    // A name with no slash lies in the current folder; a slash at 0 means the root.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

std::string RowsAsReport(const ResultListModel& model, const std::vector<int>& rows, ReportFormat format) {
    char* buffer = nullptr;
    std::size_t size = 0;
    // POSIX open_memstream; buffer and size are only final after fclose. A failed open gives an
    // empty report.
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return {};
    WriteRows(out, model, rows, format);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

QString SaveReport(const ResultListModel& model, const std::vector<int>& rows, ReportFormat format,
                   const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) return QString::fromLocal8Bit(std::strerror(errno));
    WriteRows(out, model, rows, format);
    // ferror is read before fclose, and errno kept, because the stream cannot be queried after
    // closing; a failing fclose reports its own errno, otherwise the kept one is used.
    const bool written = std::ferror(out) == 0;
    const int savedErrno = errno;
    if (std::fclose(out) != 0 || !written) return QString::fromLocal8Bit(std::strerror(written ? errno : savedErrno));
    return {};
}

ReportFormat FormatOfName(std::string_view name) {
    auto endsWith = [&](std::string_view ending) {
        if (name.size() < ending.size()) return false;
        for (std::size_t i = 0; i < ending.size(); ++i) {
            char c = name[name.size() - ending.size() + i];
            // Only ASCII letters are lowered, so "LIST.CSV" gives kCsv; any other ending, or none,
            // gives kTsv.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != ending[i]) return false;
        }
        return true;
    };
    if (endsWith(".csv")) return ReportFormat::kCsv;
    if (endsWith(".json")) return ReportFormat::kJson;
    return ReportFormat::kTsv;
}

QString LastSaveFolder() {
    const QString folder = QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel")
                               .value(QStringLiteral("dialogs/lastSaveFolder"))
                               .toString();
    // Falls back to the home folder when nothing was saved or the folder no longer exists.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void RememberSavedFile(const QString& file) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel")
        .setValue(QStringLiteral("dialogs/lastSaveFolder"), QFileInfo(file).absolutePath());
}

void SaveListAs(QWidget* parent, const ResultListModel& model, const std::vector<int>& rows,
                const QString& suggestedName) {
    QFileDialog dialog(parent, QCoreApplication::translate("ListCommands", "Save list as"), LastSaveFolder());
    dialog.setObjectName(QStringLiteral("saveListDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QCoreApplication::translate("ListCommands", "Tab-separated values (*.tsv)"),
                           QCoreApplication::translate("ListCommands", "Comma-separated values (*.csv)"),
                           QCoreApplication::translate("ListCommands", "JSON (*.json)")});
    dialog.setDefaultSuffix(QStringLiteral("tsv"));
    // Switching filters changes the suffix added to a name typed without one, so the name
    // FormatOfName later reads matches the chosen filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        if (filter.contains(QStringLiteral("*.csv"))) dialog.setDefaultSuffix(QStringLiteral("csv"));
        else if (filter.contains(QStringLiteral("*.json"))) dialog.setDefaultSuffix(QStringLiteral("json"));
        else dialog.setDefaultSuffix(QStringLiteral("tsv"));
    });
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().first();
    // Remembered before writing, so the folder is kept even when the save fails.
    RememberSavedFile(chosen);
    // encodeName gives the local 8-bit bytes that the std::string paths use.
    const QByteArray bytes = QFile::encodeName(chosen);
    const std::string file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QString failure = SaveReport(model, rows, FormatOfName(file), file);
    if (!failure.isEmpty()) {
        QMessageBox::warning(parent, QCoreApplication::translate("ListCommands", "Save list as"),
                             QCoreApplication::translate("ListCommands", "%1 could not be written: %2").arg(chosen, failure));
    }
}

bool OpenFolder(const std::string& folder) {
    const QByteArray bytes(folder.data(), static_cast<qsizetype>(folder.size()));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(bytes)));
}

void ShowContainingFolder(QWidget* parent, const std::string& path) {
    const std::string folder = ContainingFolder(path);
    // openUrl returns false when no handler takes the folder, which leads to the message below.
    if (OpenFolder(folder)) return;
    // No file manager answered: the folder's path, to copy.
    auto* box = new QMessageBox(QMessageBox::Information,
                                QCoreApplication::translate("ListCommands", "Open containing folder"),
                                QCoreApplication::translate("ListCommands", "No file manager could open the folder. Its path:"),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("noFileManager"));
    // The box frees itself on close; open() shows it without blocking this call.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(PathToText(folder));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
}

void ShowHeaderDetails(QWidget* parent, const std::string& path) {
    HeaderExplanation explanation;
    std::string error;
    bool explained = false;
    {
        const DiagnosticCapture quiet;  // the listing wrote this file's lines already
        // The block ends the capture as soon as the explanation is read, before any message box
        // appears.
        explained = ExplainRowPath(path, &explanation, &error);
    }
    if (!explained) {
        QMessageBox::warning(parent, QCoreApplication::translate("ListCommands", "Details"),
                             QCoreApplication::translate("ListCommands", "%1 could not be read: %2")
                                 .arg(PathToText(path), QCoreApplication::translate("HeaderExplanation", error.c_str())));
        return;
    }
    // The dialog copies the explanation, so the local may go out of scope; it frees itself on
    // close.
    auto* dialog = new HeaderDetailsDialog(explanation, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();  // its keys (Ctrl+A, Ctrl+C, Escape) are its own
}

QString ListFileName(const std::string& listedFolder) {
    // Searching from size - 2 skips one trailing slash. Example: "/roms/gb/" finds the slash at 5,
    // takes "gb/", trims it to "gb" and gives "gb.tsv"; "/" or "" gives "tavrel.tsv".
    const std::size_t slash = listedFolder.find_last_of('/', listedFolder.size() > 1 ? listedFolder.size() - 2 : 0);
    std::string name = listedFolder.substr(slash == std::string::npos ? 0 : slash + 1);
    while (!name.empty() && name.back() == '/') name.pop_back();
    return PathToText(name.empty() ? std::string("tavrel") : name) + QStringLiteral(".tsv");
}

}  // namespace tavrel
