// The read-only commands on the result list's rows: copying them as a
// report, copying their paths, opening the folder that holds them, saving
// the shown rows as a TSV, CSV or JSON report, and a header explained.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "common/report_writer.h"

class QWidget;

namespace tavrel {

class ResultListModel;

// The path of a row's file as bytes: a dropped file's row holds its full
// path; a listed one is taken in `listedFolder`.
std::string RowPath(const std::string& listedFolder, std::string_view name);

// The folder holding what a path names: the folder of the file, or of the
// archive for an archive's member ("folder/set.zip#game.md").
std::string ContainingFolder(const std::string& path);

// `rows` (listed rows, in the order given) as a report with column titles.
std::string RowsAsReport(const ResultListModel& model, const std::vector<int>& rows, ReportFormat format);

// Writes `rows` as a report to `file`; only that file is written. On failure
// the reason is returned, "" on success.
QString SaveReport(const ResultListModel& model, const std::vector<int>& rows, ReportFormat format,
                   const std::string& file);

// The format a file name asks for by its extension, TSV when none does.
ReportFormat FormatOfName(std::string_view name);

// Asks the user for a file (".tsv", ".csv" or ".json"), suggesting
// `suggestedName` in the folder saved to last, and saves `rows` in the
// format it names; tells the user when it cannot be written. The dialog is
// Qt's own, so its texts are in the window's language.
void SaveListAs(QWidget* parent, const ResultListModel& model, const std::vector<int>& rows,
                const QString& suggestedName);

// The folder the user saved a list or a fixdat to last (the home folder at
// first), and remembering a file saved.
QString LastSaveFolder();
void RememberSavedFile(const QString& file);

// Opens `folder` in the desktop's file manager; false when none would.
bool OpenFolder(const std::string& folder);

// Opens the folder holding `path` (an archive's for its member); where no
// file manager answers, a message gives the folder's path to copy.
void ShowContainingFolder(QWidget* parent, const std::string& path);

// The image at `path` with its header explained, in a dialog of its own;
// a message says why when it cannot be read.
void ShowHeaderDetails(QWidget* parent, const std::string& path);

// The name a saved list is suggested under: "<folder>.tsv" after the listed
// folder's last name.
QString ListFileName(const std::string& listedFolder);

}  // namespace tavrel
