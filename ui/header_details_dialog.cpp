#include "ui/header_details_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/code_page_932.h"
#include "common/report_writer.h"
#include "ui/path_text.h"

namespace tavrel {

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString HeaderDetailsDialog::PageText(const HeaderExplanation& e) {
    const QLocale locale;
    // Labels padded to one column in a fixed-pitch font, where a Japanese
    // character takes two places.
    const auto line = [](const QString& label, const QString& value) {
        int width = 0;
        for (const QChar c : label) width += c.unicode() >= 0x1100 ? 2 : 1;
        return label + QString(std::max(1, 12 - width), QLatin1Char(' ')) + value + QLatin1Char('\n');
    };
    QString page = PathToText(e.file) + QLatin1Char('\n');
    page += line(tr("Layout"), Utf8(e.layout) + QStringLiteral(": ") + Utf8(e.identified));
    page += line(tr("Sizes"), tr("file %1 bytes; ROM image %2 bytes as it runs")
                                      .arg(locale.toString(static_cast<qulonglong>(e.fileSize)),
                                           locale.toString(static_cast<qulonglong>(e.romSize))) +
                                  (e.sizeNote.empty() ? QString() : QStringLiteral(" (") + Utf8(e.sizeNote) + u')'));
    if (!e.padding.empty()) page += line(tr("Padding"), Utf8(e.padding));
    for (const std::string& note : e.notes) page += line(tr("Note"), Utf8(note));
    int faults = 0;
    for (const HeaderField& field : e.fields) {
        page += QStringLiteral("\n%1 (%2)\n")
                    .arg(Utf8(field.name),
                         tr("ROM offset 0x%1, %2 bytes; ")
                                 .arg(QString::number(field.romOffset, 16).toUpper())
                                 .arg(field.size) +
                             Utf8(field.where));
        page += QStringLiteral("  ") + line(tr("bytes"), Utf8(field.hex));
        // 0 bytes and control bytes shown escaped, as the report tool shows them.
        if (!field.text.empty()) page += QStringLiteral("  ") + line(tr("text"), Utf8(EscapeTsv(field.text)));
        if (field.hasColumn) {
            page += QStringLiteral("  ") + line(tr("column"), Utf8(EscapeTsv(CodePage932ToUtf8(field.column))));
        }
        for (const std::string& note : field.notes) page += QStringLiteral("  ") + line(tr("note"), Utf8(note));
        for (const HeaderFault& fault : field.faults) {
            page += QStringLiteral("  ") + line(tr("fault"), Utf8(fault.problem));
            page += QStringLiteral("  ") + line(tr("fix"), Utf8(fault.fix));
            ++faults;
        }
    }
    page += QLatin1Char('\n') + (faults == 0 ? tr("No faults.") : tr("Faults: %1").arg(faults)) + QLatin1Char('\n');
    return page;
}

HeaderDetailsDialog::HeaderDetailsDialog(const HeaderExplanation& explanation, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("headerDetails"));
    setWindowTitle(tr("Header of %1").arg(PathToText(explanation.file)));
    text_->setObjectName(QStringLiteral("detailsText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlainText(PageText(explanation));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("detailsButtons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(900, 640);
    text_->setFocus();
}

}  // namespace tavrel
