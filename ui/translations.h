// Qt's own dialogs (the folder chooser) in Japanese, matching the window's
// Japanese captions, whatever the user's locale.
#pragma once

class QCoreApplication;

namespace tavrel {

// Returns false when Qt's Japanese translations are not installed; the
// dialogs then speak the toolkit's default language.
bool InstallJapaneseTranslations(QCoreApplication& app);

}  // namespace tavrel
