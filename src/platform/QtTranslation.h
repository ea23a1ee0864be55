#pragma once

#include <string>

namespace Platform {

// Qt's own texts (the standard buttons of message boxes and dialogs: OK, Yes, No,
// Cancel) in a language: "zh_CN", "zh_TW", or "en" for Qt's built-in English. Loads
// Qt's translation file from Qt's translations folder (Debian: qt6-translations-l10n)
// in place of the one loaded before. False when the file is missing: Qt then speaks
// English.
bool UseQtTranslation(const std::string& language);

} // namespace Platform
