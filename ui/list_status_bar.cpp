/*
 * Builds the line under the result list and fills it. ShowCounts walks the rows the filter shows,
 * maps each to its listed row, and tallies file rows by the leading word of their checksum and DAT
 * cells. The DAT button keeps its whole text in datText_, and FitDatText elides that text to the
 * bar's width whenever it is set and on each resize. ShowListing clears the counts and the path
 * while a listing runs. SetBelow must be called before ShowCounts, or the ".." row is counted.
 */
#include "ui/list_status_bar.h"

#include <algorithm>

#include <QLabel>
#include "ui/elided_label.h"
#include <QLocale>
#include <QToolButton>

#include "collections/dat_index.h"
#include "analysis/diagnostics.h"
#include "collections/dat_tally.h"
#include "listing/result_row.h"
#include "ui/result_list_model.h"
#include "ui/row_filter_model.h"

namespace tavrel {

namespace {

// The listed model's column whose text begins with the checksum verdict.
constexpr int kCheckSumColumn = 18;

// substr clamps to the text's length, so a shorter text never matches ("O" against "Ok" compares
// "O" with "Ok"); any longer text with the prefix does ("Ok (…)" counts as Ok).
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

ListStatusBar::ListStatusBar(QWidget* parent)
    : QStatusBar(parent), counts_(new ElidedLabel(this)), path_(new ElidedLabel(this, Qt::ElideMiddle)), dat_(new QToolButton(this)) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(false);
    counts_->setObjectName(QStringLiteral("countsLabel"));
    path_->setObjectName(QStringLiteral("pathLabel"));
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_->setMinimumWidth(0);
    // An Ignored horizontal policy lets a long path shrink to nothing instead of widening the bar.
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dat_->setObjectName(QStringLiteral("datButton"));
    dat_->setAutoRaise(true);
    dat_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Hidden until ShowDatsLoading or ShowDats has something to say.
    dat_->hide();
    // The counts come first and give way (elided, whole in their tooltip)
    // when the window is narrow; the path takes what is left.
    addWidget(counts_, 3);
    addWidget(path_, 1);
    addPermanentWidget(dat_);
    connect(dat_, &QToolButton::clicked, this, &ListStatusBar::DatsClicked);
}

void ListStatusBar::ShowCounts(const RowFilterModel& shown, const ResultListModel& listed, const DatIndex* dats,
                               const std::vector<std::size_t>& games, int withoutHeader, const QString& note) {
    int images = 0, sumOk = 0, sumBad = 0, datOk = 0, baddump = 0, overdump = 0, unknown = 0;
    // With subfolders the ".." row only leads up; the report tool's -r
    // prints no such row, and it is not counted either.
    const auto leadsUp = [&](int at) { return below_ && listed.CellBytes(at, 0) == ".." && listed.CellBytes(at, 1) == "Folder"; };
    int shownRows = shown.rowCount();
    int listedRows = listed.rowCount();
    // Only row 0 can hold "..", so only it is checked here. For example, 101 listed rows with
    // "..", listed below, read "… of 100 rows".
    if (listed.rowCount() > 0 && leadsUp(0)) --listedRows;
    for (int row = 0; row < shown.rowCount(); ++row) {
        const int at = shown.ListedRow(row);
        if (leadsUp(at)) --shownRows;
        // Folder rows count as rows but never as images or verdicts.
        if (listed.CellBytes(at, 1) != "File") continue;
        ++images;
        const std::string_view sum = listed.CellBytes(at, kCheckSumColumn);
        if (StartsWith(sum, "Ok")) ++sumOk;
        if (StartsWith(sum, "Bad")) ++sumBad;
        // The DAT prefixes differ from one another, so a cell adds to one count at most; a cell
        // with other text adds to none.
        const std::string_view dat = listed.CellBytes(at, static_cast<int>(kDatColumn));
        if (StartsWith(dat, "Ok")) ++datOk;
        if (StartsWith(dat, "Baddump")) ++baddump;
        if (StartsWith(dat, "Overdump")) ++overdump;
        if (StartsWith(dat, "Unknown")) ++unknown;
    }
    // Counts with the locale's digit grouping ("3,365").
    const QLocale locale;
    const auto n = [&](std::uint64_t count) { return locale.toString(static_cast<qulonglong>(count)); };
    QStringList parts;
    if (!note.isEmpty()) parts << note;
    // The plural follows the listed count, while the shown count is only formatted.
    parts << tr("%1 of %Ln rows", nullptr, listedRows).arg(n(static_cast<std::uint64_t>(shownRows)));
    parts << tr("%Ln images", nullptr, images);
    parts << tr("checksum Ok %1, Bad %2").arg(n(sumOk), n(sumBad));
    if (withoutHeader > 0) parts << tr("files without a cartridge header: %1").arg(n(withoutHeader));
    // The loop stops at the shorter of the two lists, so a DAT with no entry in `games` gets no
    // line.
    if (dats != nullptr && !dats->Dats().empty()) {
        QString verdicts = tr("DAT Ok %1, Overdump %2, Unknown %3").arg(n(datOk), n(overdump), n(unknown));
        if (baddump > 0) verdicts += tr(", Baddump %1").arg(n(baddump));
        parts << verdicts;
        for (std::size_t i = 0; i < dats->Dats().size() && i < games.size(); ++i) {
            const int inDat = static_cast<int>(dats->Dats()[i].games);
            parts << (below_ ? tr("%1 of %Ln games of %2 in this folder and below", nullptr, inDat)
                             : tr("%1 of %Ln games of %2 here", nullptr, inDat))
                         .arg(n(games[i]), QString::fromStdString(dats->DisplayName(i)));
        }
    }
    counts_->SetFullText(parts.join(QStringLiteral(" · ")));
}

void ListStatusBar::ShowListing() {
    counts_->SetFullText(tr("Listing…"));
    ShowSelectedPath({});
}

QLabel* ListStatusBar::CountsLabel() const { return counts_; }

QString ListStatusBar::CountsText() const { return counts_->FullText(); }

void ListStatusBar::ShowSelectedPath(const QString& path) {
    path_->SetFullText(path);
}

void ListStatusBar::ShowDatsLoading(int done, int asked) {
    // done+1 is capped at asked: done 2 of 3 reads "3 of 3", and so does done 3 of 3.
    SetDatText(tr("Loading DATs (%1 of %2)…").arg(done + 1 > asked ? asked : done + 1).arg(asked));
    dat_->setToolTip({});
    dat_->show();
}

void ListStatusBar::ShowDats(const DatIndex* dats, const QStringList& refused, const QStringList& problems) {
    QStringList names;
    if (dats != nullptr) {
        for (std::size_t i = 0; i < dats->Dats().size(); ++i) names << QString::fromStdString(dats->DisplayName(i));
    }
    if (!refused.isEmpty()) {
        // Only the first refused file is named; the tooltip then repeats this text above the DAT
        // names.
        SetDatText(tr("DAT not read: %1").arg(refused.first()));
    } else if (!problems.isEmpty()) {
        SetDatText(tr("%Ln DATs", nullptr, static_cast<int>(names.size())) + QStringLiteral(", ") +
                   tr("%Ln games left out", nullptr, static_cast<int>(problems.size())));
    } else if (!names.isEmpty()) {
        // A single DAT shows its own name instead of a count.
        SetDatText(names.size() == 1 ? names.first() : tr("%Ln DATs", nullptr, static_cast<int>(names.size())));
    } else {
        dat_->hide();
        return;
    }
    QString tip = refused.isEmpty() ? names.join(QLatin1Char('\n')) : datText_ + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    // A DAT given twice (one DAT in two formats) is read once: which file
    // was left out, and for which.
    if (dats != nullptr) {
        // sameAs indexes Dats(), naming the kept DAT that the left-out file duplicated.
        for (const DatIndex::LeftOut& same : dats->LeftOutDats()) {
            tip += QLatin1Char('\n') + tr("%1: left out, the same DAT as %2")
                                            .arg(QString::fromStdString(QuoteName(same.file)),
                                                 QString::fromStdString(QuoteName(dats->Dats()[same.sameAs].file)));
        }
    }
    // A blank line separates the click hint only when something comes before it.
    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) + tr("Click for the DATs (Ctrl+D).");
    dat_->setToolTip(tip);
    dat_->show();
}


void ListStatusBar::SetDatText(const QString& text) {
    datText_ = text;
    FitDatText();
}

// The DAT area takes at most two fifths of the bar, cut in its middle (the
// whole text in the tooltip), so that the counts and the path keep room.
void ListStatusBar::FitDatText() {
    // At least 120 pixels: a 1000-pixel bar gives 400, while a 200-pixel bar gives 80, which is
    // raised to 120.
    const int room = std::max(120, width() * 2 / 5);
    dat_->setText(dat_->fontMetrics().elidedText(datText_, Qt::ElideMiddle, room));
}

void ListStatusBar::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so width() is already the new width when the text is fitted.
    QStatusBar::resizeEvent(event);
    FitDatText();
}

}  // namespace tavrel
