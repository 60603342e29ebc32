// The result list's column titles as the user arranges them: a right click
// on a title shows a menu to show or hide each column (FileName always
// shows) and to reset them; titles move by dragging (FileName stays first,
// its width fixed). Order and hidden columns are remembered by title, also
// for the DAT column, which comes and goes with the DATs.
#pragma once

#include <QObject>
#include <memory>

class QHeaderView;
class QMenu;

namespace tavrel {

class ResultListView;
class WindowSettings;

class ColumnMenu : public QObject {
    Q_OBJECT
public:
    ColumnMenu(ResultListView* list, WindowSettings* settings, QObject* parent = nullptr);

    // The menu a right click on the titles shows, made anew each time.
    std::unique_ptr<QMenu> Build();
    // Every column shown, in its first order, at its fitted width.
    void Reset();

private:
    void Restore();
    void Remember();
    int ColumnOf(const QString& title) const;
    QString TitleOf(int column) const;

    ResultListView* list_;
    QHeaderView* header_;
    WindowSettings* settings_;
    bool restoring_ = false;
};

}  // namespace tavrel
