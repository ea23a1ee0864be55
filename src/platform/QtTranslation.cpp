/*
 * Swaps the translation of Qt's own texts, keeping at most one translator installed. The old one
 * is removed before the new one loads, so a failed load leaves Qt's built-in English.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace Platform {

bool UseQtTranslation(const std::string& language) {
    static std::unique_ptr<QTranslator> current;
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (language == "en")
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString("qtbase_" + language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Qt does not take ownership of an installed translator; the static keeps it alive.
    current = std::move(translator);
    return true;
}

} // namespace Platform
