/*
 * Finds Qt's shipped translations and installs the "qt" catalogue for a locale into the
 * application, which owns the translator; a translator that fails to load is deleted at once.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::install(QCoreApplication* app, const QLocale& locale)
{
    if (!app)
        return false;
    // "qt" is the catalogue that gathers the modules' own ("qtbase", "qtmultimedia", ...).
    auto* translator = new QTranslator(app);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
