#pragma once
// Qt's own dialogs (file and folder choosers, the calendar pop-up, standard
// buttons) speak the program's language: Qt's translations, as the system
// installs them (Debian: qt6-translations-l10n), for the language in use.
#include <QString>
#include <memory>

class QTranslator;

namespace korven::gui {

// The name of Qt's translation for a language in use (0 Chinese, 1 English,
// 2 Russian): "qtbase_zh_CN", none for English (Qt's own), "qtbase_ru".
QString qtTranslationName(int language);

// Loads and installs it from Qt's translation folder; null when there is
// none to install or it is not there (Qt then stays English, silently).
std::unique_ptr<QTranslator> installQtTranslation(int language);

}  // namespace korven::gui
