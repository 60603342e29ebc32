/*
 * Keeps the window's state in one QSettings store and holds no copy of it: each getter reads its
 * key fresh, and each setter writes straight back. Column widths are stored as a list of
 * "column=width" texts. The remembered DATs and the last folder are stored as byte arrays built
 * from the string's size, so paths are kept byte for byte. Setting an empty column order or hidden
 * list removes that key.
 */
#include "ui/window_settings.h"

#include <QStringList>

namespace tavrel {

namespace {
const QString kGeometry = QStringLiteral("window/geometry");
const QString kColumnWidths = QStringLiteral("window/columnWidths");
const QString kColumnOrder = QStringLiteral("window/columnOrder");
const QString kHiddenColumns = QStringLiteral("window/hiddenColumns");
const QString kLastFolder = QStringLiteral("listing/lastFolder");
const QString kDats = QStringLiteral("dats/remembered");
}  // namespace

WindowSettings::WindowSettings() : settings_(QSettings::NativeFormat, QSettings::UserScope, "tavrel", "tavrel") {}

QByteArray WindowSettings::Geometry() const { return settings_.value(kGeometry).toByteArray(); }

void WindowSettings::SetGeometry(const QByteArray& geometry) { settings_.setValue(kGeometry, geometry); }

// Stored as "column=width" texts, so the file stays readable.
QMap<int, int> WindowSettings::ColumnWidths() const {
    QMap<int, int> widths;
    for (const QString& item : settings_.value(kColumnWidths).toStringList()) {
        const QStringList parts = item.split(QLatin1Char('='));
        bool columnOk = false, widthOk = false;
        // An entry must split into exactly two parts, both integers, with column >= 0 and width >
        // 0. For example "3=120" gives widths[3] = 120, while "3", "x=5", "3=0" and "-1=80" are
        // skipped. If a column appears twice, the later entry wins.
        if (parts.size() != 2) continue;
        const int column = parts[0].toInt(&columnOk);
        const int width = parts[1].toInt(&widthOk);
        if (columnOk && widthOk && column >= 0 && width > 0) widths[column] = width;
    }
    return widths;
}

void WindowSettings::SetColumnWidth(int column, int width) {
    // Rewrites the whole list, so any entries ColumnWidths dropped are lost. QMap iterates by key,
    // so the list is written in ascending column order. A width of 0 or less is written but
    // skipped on the next read.
    QMap<int, int> widths = ColumnWidths();
    widths[column] = width;
    QStringList items;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) items << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    settings_.setValue(kColumnWidths, items);
}

void WindowSettings::ClearColumnWidths() { settings_.remove(kColumnWidths); }

QStringList WindowSettings::ColumnOrder() const { return settings_.value(kColumnOrder).toStringList(); }

void WindowSettings::SetColumnOrder(const QStringList& titles) {
    // After removal, ColumnOrder returns an empty list, the same as when nothing was ever stored.
    if (titles.isEmpty()) {
        settings_.remove(kColumnOrder);
    } else {
        settings_.setValue(kColumnOrder, titles);
    }
}

QStringList WindowSettings::HiddenColumns() const { return settings_.value(kHiddenColumns).toStringList(); }

void WindowSettings::SetHiddenColumns(const QStringList& titles) {
    if (titles.isEmpty()) {
        settings_.remove(kHiddenColumns);
    } else {
        settings_.setValue(kHiddenColumns, titles);
    }
}

std::vector<std::string> WindowSettings::RememberedDats() const {
    std::vector<std::string> paths;
    for (const QVariant& item : settings_.value(kDats).toList()) {
        const QByteArray bytes = item.toByteArray();
        // The length comes from size, so embedded zero bytes survive.
        paths.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return paths;
}

void WindowSettings::RememberDat(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    QVariantList items = settings_.value(kDats).toList();
    // Exact byte comparison, so the first insertion order is kept and duplicates are not added.
    for (const QVariant& item : items) {
        if (item.toByteArray() == bytes) return;
    }
    items << bytes;
    settings_.setValue(kDats, items);
}

void WindowSettings::ForgetDat(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    QVariantList items = settings_.value(kDats).toList();
    // Removes every matching entry and writes the list back even if nothing matched.
    items.removeIf([&](const QVariant& item) { return item.toByteArray() == bytes; });
    settings_.setValue(kDats, items);
}

std::optional<std::string> WindowSettings::LastFolder() const {
    // Tells a key that was never set (nullopt) apart from one set to an empty folder (empty
    // string).
    if (!settings_.contains(kLastFolder)) return std::nullopt;
    const QByteArray bytes = settings_.value(kLastFolder).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void WindowSettings::SetLastFolder(const std::string& folder) {
    settings_.setValue(kLastFolder, QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
}

}  // namespace tavrel
