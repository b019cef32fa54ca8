/*
 * Picks Qt's translation for a language number and installs it, returning null when the number has
 * no name or the load fails.
 */
#include "app/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korven::gui {

QString qtTranslationName(int language) {
    switch (language) {
    case 0: return QStringLiteral("qtbase_zh_CN");
    case 2: return QStringLiteral("qtbase_ru");
    default: return {};
    }
}

std::unique_ptr<QTranslator> installQtTranslation(int language) {
    const QString name = qtTranslationName(language);
    if (name.isEmpty()) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return nullptr;
    // The application does not take ownership: the caller keeps the returned translator, whose
    // destructor removes it again.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace korven::gui
