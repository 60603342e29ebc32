// What the window remembers between runs (~/.config/tavrel/tavrel.conf):
// its geometry, the columns as the user dragged, moved and hid them, the last
// folder and the DATs.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

class WindowSettings {
public:
    WindowSettings();

    QByteArray Geometry() const;
    void SetGeometry(const QByteArray& geometry);

    // Column index to width in pixels, for the columns the user sized.
    QMap<int, int> ColumnWidths() const;
    void SetColumnWidth(int column, int width);
    void ClearColumnWidths();
    // The list's columns by title: their order as the user moved them, and
    // those hidden.
    QStringList ColumnOrder() const;
    void SetColumnOrder(const QStringList& titles);
    QStringList HiddenColumns() const;
    void SetHiddenColumns(const QStringList& titles);

    // DAT files dropped on the window or added in its DATs dialog, loaded
    // again at each start.
    std::vector<std::string> RememberedDats() const;
    void RememberDat(const std::string& path);
    void ForgetDat(const std::string& path);

    // The folder listed when the window was last closed, as bytes.
    std::optional<std::string> LastFolder() const;
    void SetLastFolder(const std::string& folder);

private:
    QSettings settings_;
};

}  // namespace tavrel
