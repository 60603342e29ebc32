// The window's texts are written in English; under a Japanese locale they
// are shown in Japanese, Qt's own dialogs (the folder chooser) with them.
#pragma once

#include <QStringList>
#include <memory>

class QCoreApplication;
class QTranslator;

namespace tavrel {

// True when the first of the user's languages, as Qt reads them
// (QLocale::system().uiLanguages()), is Japanese.
bool PrefersJapanese(const QStringList& uiLanguages);

// The translations for the user's languages, installed for as long as this
// object lives; widgets made meanwhile take their texts from them.
class Translations {
public:
    explicit Translations(const QStringList& uiLanguages);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    bool Japanese() const { return japanese_; }
    // False when Qt's own Japanese translation is not installed; its dialogs
    // then speak the toolkit's default language.
    bool ToolkitTranslated() const { return toolkit_ != nullptr; }

private:
    bool japanese_ = false;
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> toolkit_;
};

}  // namespace tavrel
