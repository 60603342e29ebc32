/*
 * Installs the program's translation, and Qt's own Japanese one when Japanese is preferred, for as
 * long as the object lives. A translator that fails to load is reset to null, so the destructor
 * removes only those that were installed.
 */
#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrel {

bool PrefersJapanese(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return false;
    const QString& first = uiLanguages.first();
    if (!first.startsWith(QLatin1String("ja"), Qt::CaseInsensitive)) return false;
    // "ja", "ja-JP" and "ja_JP" match, but "jav" does not, because its third character is neither
    // '-' nor '_'.
    return first.size() == 2 || first.at(2) == QLatin1Char('-') || first.at(2) == QLatin1Char('_');
}

Translations::Translations(const QStringList& uiLanguages) : japanese_(PrefersJapanese(uiLanguages)) {
    // English is the texts' own language: its file holds only the plural
    // forms ("1 image", "2 images").
    own_ = std::make_unique<QTranslator>();
    if (own_->load(japanese_ ? QStringLiteral(":/translations/tavrel_ja.qm") : QStringLiteral(":/translations/tavrel_en.qm"))) {
        QCoreApplication::installTranslator(own_.get());
    } else {
        // Resetting marks the translator as not installed, so the destructor skips it.
        own_.reset();
    }
    if (!japanese_) return;
    toolkit_ = std::make_unique<QTranslator>();
    // Qt's own translation is read from Qt's installed translations directory, not from the
    // program's resources.
    if (toolkit_->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(toolkit_.get());
    } else {
        toolkit_.reset();
    }
}

Translations::~Translations() {
    if (own_ != nullptr) QCoreApplication::removeTranslator(own_.get());
    if (toolkit_ != nullptr) QCoreApplication::removeTranslator(toolkit_.get());
}

}  // namespace tavrel
