// Qt's own texts speak the application's language: the translations the Qt installation ships are
// found and loaded, so Qt's file dialog (the feedback photo's) reads in Chinese.
#include "app/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_QtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void installationShipsTheApplicationsLanguage()
    {
        QVERIFY(QFileInfo(QtTranslations::folder() + QStringLiteral("/qtbase_zh_CN.qm")).isFile());
        QCOMPARE(QtTranslations::applicationLocale().name(), QStringLiteral("zh_CN"));
    }

    void fileDialogSpeaksChinese()
    {
        QVERIFY(QtTranslations::install(qApp));
        QFileDialog dialog(nullptr, QStringLiteral("选择图片"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        QVERIFY(cancel);
        QVERIFY2(!cancel->text().contains(QStringLiteral("Cancel")), qPrintable(cancel->text()));
        // Every label the dialog shows is in Chinese, none in English.
        const auto labels = dialog.findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            const QString text = label->text().remove(u'&').remove(u':').trimmed();
            QVERIFY2(text != u"Look in" && text != u"File name" && text != u"Files of type",
                     qPrintable(text));
        }
    }

    void unknownLanguageInstallsNothing()
    {
        QVERIFY(!QtTranslations::install(qApp, QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
    }
};

QTEST_MAIN(tst_QtTranslations)
#include "tst_qttranslations.moc"
