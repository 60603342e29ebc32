/*
 * Builds the header explanation dialog around its own copy of a HeaderExplanation. PageText
 * renders it as fixed-pitch text: labelled lines for the file, then a block per field with its
 * bytes, decoded text, column value, notes and faults, and a closing fault count. The constructor
 * wires three views to that copy: the field list drives ShowField, which marks the field in the
 * hex view and fills the fix label, and a byte chosen in the hex view selects the field holding
 * it. The image strip is given the whole explanation once.
 */
#include "ui/header_details_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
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

// Passes the length explicitly, so zero bytes inside the string are kept rather than ending it.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The page's words in the reader's language: the explanation keeps its
// facts, the translations hold its sentences.
std::string Translated(const char* pattern) {
    // Looked up under the "HeaderExplanation" context, the same one ShowHeaderDetails uses for
    // read errors; an untranslated pattern comes back unchanged.
    return QCoreApplication::translate("HeaderExplanation", pattern).toStdString();
}
// Say is handed Translated so the phrase is rendered in the user's language.
QString Said(const Phrase& phrase) { return Utf8(Say(phrase, Translated)); }
// 0 bytes and control bytes shown escaped, as the report tool shows them.
QString SaidEscaped(const Phrase& phrase) { return Utf8(EscapeTsv(Say(phrase, Translated))); }
// A column's name as the list shows it; a part no column shows in words.
QString FieldName(const HeaderField& field) { return Utf8(Translated(field.name.c_str())); }

}  // namespace

QString HeaderDetailsDialog::PageText(const HeaderExplanation& e) {
    const QLocale locale;
    // Labels padded to one column in a fixed-pitch font, where a Japanese
    // character takes two places.
    const auto line = [](const QString& label, const QString& value) {
        int width = 0;
        // Code points at or above U+1100 count as two columns. Example: "Sizes" is 5 wide and gets
        // 7 spaces, so its value starts at column 12; a label 12 or wider still gets one space.
        for (const QChar c : label) width += c.unicode() >= 0x1100 ? 2 : 1;
        return label + QString(std::max(1, 12 - width), QLatin1Char(' ')) + value + QLatin1Char('\n');
    };
    // The page opens with the file's path on a line of its own.
    QString page = PathToText(e.file) + QLatin1Char('\n');
    page += line(tr("Layout"), Utf8(e.layout) + QStringLiteral(": ") + Said(e.identified));
    page += line(tr("Sizes"), tr("file %1 bytes; ROM image %2 bytes as it runs")
                                      .arg(locale.toString(static_cast<qulonglong>(e.fileSize)),
                                           locale.toString(static_cast<qulonglong>(e.romSize))) +
                                  (e.sizeNote.empty() ? QString() : QStringLiteral(" (") + Said(e.sizeNote) + u')'));
    if (!e.padding.empty()) page += line(tr("Padding"), Said(e.padding));
    for (const Phrase& note : e.notes) page += line(tr("Note"), SaidEscaped(note));
    // Counts faults across every field for the summary line at the end.
    int faults = 0;
    for (const HeaderField& field : e.fields) {
        // Example header line: a field at ROM offset 0x134 of 16 bytes reads "name (ROM offset
        // 0x134, 16 bytes; where)".
        page += QStringLiteral("\n%1 (%2)\n")
                    .arg(FieldName(field),
                         tr("ROM offset 0x%1, %2 bytes; ")
                                 .arg(QString::number(field.romOffset, 16).toUpper())
                                 .arg(field.size) +
                             Said(field.where));
        page += QStringLiteral("  ") + line(tr("bytes"), Utf8(field.hex));
        if (!field.text.empty()) page += QStringLiteral("  ") + line(tr("text"), SaidEscaped(field.text));
        if (field.hasColumn) {
            // The column value is converted from code page 932 and escaped, so it reads as a
            // report row would show it.
            page += QStringLiteral("  ") + line(tr("column"), Utf8(EscapeTsv(CodePage932ToUtf8(field.column))));
        }
        for (const Phrase& note : field.notes) page += QStringLiteral("  ") + line(tr("note"), SaidEscaped(note));
        for (const HeaderFault& fault : field.faults) {
            page += QStringLiteral("  ") + line(tr("fault"), SaidEscaped(fault.problem));
            page += QStringLiteral("  ") + line(tr("fix"), SaidEscaped(fault.fix));
            ++faults;
        }
    }
    // With no faults at all the page ends in "No faults." rather than a count of zero.
    page += QLatin1Char('\n') + (faults == 0 ? tr("No faults.") : tr("Faults: %1").arg(faults)) + QLatin1Char('\n');
    return page;
}

// explanation_ is a copy, so the caller's object may go away; the byte lambda and ShowField index
// into this copy.
HeaderDetailsDialog::HeaderDetailsDialog(const HeaderExplanation& explanation, QWidget* parent)
    : QDialog(parent),
      explanation_(explanation),
      text_(new QPlainTextEdit(this)),
      fields_(new QListWidget(this)),
      hex_(new HeaderHexView(this)),
      fix_(new QLabel(this)),
      strip_(new ImageStrip(this)) {
    setObjectName(QStringLiteral("headerDetails"));
    setWindowTitle(tr("Header of %1").arg(PathToText(explanation.file)));
    text_->setObjectName(QStringLiteral("detailsText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlainText(PageText(explanation));

    // Beside the text: the fields, the header's bytes with the chosen
    // field's and its fix's marked, what the fix writes, and the image.
    fields_->setObjectName(QStringLiteral("detailsFields"));
    for (const HeaderField& field : explanation_.fields) {
        const auto faults = static_cast<int>(field.faults.size());
        // %n with faults selects the translation's plural form; fieldless explanations leave the
        // list empty.
        fields_->addItem(faults == 0 ? FieldName(field) : tr("%1 (%n fault(s))", nullptr, faults).arg(FieldName(field)));
    }
    hex_->setObjectName(QStringLiteral("detailsHex"));
    hex_->SetHeader(explanation_.header);
    fix_->setObjectName(QStringLiteral("detailsFix"));
    fix_->setWordWrap(true);
    fix_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    strip_->setObjectName(QStringLiteral("detailsStrip"));
    strip_->SetImage(explanation_);
    // List rows match indexes in explanation_.fields because items were added in that order and
    // nothing reorders them.
    connect(fields_, &QListWidget::currentRowChanged, this, &HeaderDetailsDialog::ShowField);
    connect(hex_, &HeaderHexView::ByteChosen, this, [this](std::uint32_t romOffset) {
        for (std::size_t i = 0; i < explanation_.fields.size(); ++i) {
            const HeaderField& field = explanation_.fields[i];
            // The first field whose range [romOffset, romOffset + size) holds the byte wins; a
            // byte in no field leaves the selection as it was.
            if (romOffset >= field.romOffset && romOffset < field.romOffset + field.size) {
                fields_->setCurrentRow(static_cast<int>(i));
                return;
            }
        }
    });

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* fieldsLabel = new QLabel(tr("&Fields"), side);
    fieldsLabel->setBuddy(fields_);
    auto* bytesLabel = new QLabel(tr("Header &bytes (ROM offsets)"), side);
    bytesLabel->setBuddy(hex_);
    sideLayout->addWidget(fieldsLabel);
    sideLayout->addWidget(fields_, 1);
    sideLayout->addWidget(bytesLabel);
    sideLayout->addWidget(hex_, 2);
    sideLayout->addWidget(fix_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(text_);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("detailsButtons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(strip_);
    layout->addWidget(buttons);
    resize(1180, 720);
    // The first field with a fault is shown first, else the first field.
    int first = 0;
    for (std::size_t i = 0; i < explanation_.fields.size(); ++i) {
        if (!explanation_.fields[i].faults.empty()) {
            first = static_cast<int>(i);
            break;
        }
    }
    // Runs after the connect above, so the currentRowChanged this emits reaches ShowField and
    // fills the marks and fix label for the starting field.
    fields_->setCurrentRow(first);
    // Focus on the page so Ctrl+A and Ctrl+C act on its text.
    text_->setFocus();
}

void HeaderDetailsDialog::ShowField(int row) {
    // Row -1 arrives when the list has no current item; any out-of-range row clears both the marks
    // and the label.
    if (row < 0 || static_cast<std::size_t>(row) >= explanation_.fields.size()) {
        hex_->ShowField(nullptr);
        fix_->clear();
        return;
    }
    const HeaderField& field = explanation_.fields[static_cast<std::size_t>(row)];
    hex_->ShowField(&field);
    QStringList lines;
    for (const HeaderFault& fault : field.faults) {
        // Each fault gives two lines, its problem and then its fix, both escaped like the page
        // text.
        lines << tr("fault: %1").arg(SaidEscaped(fault.problem)) << tr("fix: %1").arg(SaidEscaped(fault.fix));
    }
    // A field without faults still gets a line saying so, rather than an empty label.
    fix_->setText(lines.isEmpty() ? tr("%1: no fault.").arg(FieldName(field)) : lines.join(QLatin1Char('\n')));
}

}  // namespace tavrel
