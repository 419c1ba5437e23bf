#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Qt's own texts (the file dialog's buttons and labels, the text editors' menus) in the application's
// language: the translations the Qt installation ships, loaded for the application's locale.
class QtTranslations
{
public:
    // The application's locale: its screens are written in Simplified Chinese, whatever the desktop's
    // language, so Qt's own texts beside them speak it too.
    static QLocale applicationLocale() { return QLocale(QLocale::Chinese, QLocale::China); }
    // Where the Qt installation keeps its translations.
    static QString folder();
    // Installs Qt's translations for `locale` into `app`; false (nothing installed) when the
    // installation has none for it.
    static bool install(QCoreApplication* app, const QLocale& locale = applicationLocale());
};
