/*
 * Builds a fixed-size About box holding the program icon, the translated version line and a
 * default OK button that accepts the dialog. Every position and size is given in units taken from
 * the dialog font, so the font is set before anything is measured.
 */
#include "ui/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/version_info.h"

namespace tavrel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setFont(DialogFont());
    // The units are built from font(), so they must come after setFont; built earlier, they would
    // measure the inherited font and misplace every widget.
    const DialogUnits units(font());
    setWindowTitle(tr("About Tavrel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(units.Size(235, 55));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setGeometry(units.Rect(11, 17, 20, 20));
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The one version --version prints, in both languages.
    const QString about = tr("Tavrel Version %1").arg(QString::fromUtf8(version::kApplicationVersion));
    auto* text = new QLabel(about, this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setGeometry(units.Rect(40, 10, 119, 8));
    text->setTextFormat(Qt::PlainText);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setGeometry(units.Rect(178, 7, 50, 14));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

}  // namespace tavrel
