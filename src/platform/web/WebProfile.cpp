#include "platform/web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

QWebEngineProfile* WebProfile::shared()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: off the record.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        // A phone's pages show no desktop scroll bar along their edge.
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        // A finger drag never drags a picture or a selection out of a page. With a mouse the engine
        // would start a desktop drag-and-drop, which on X11 also swallows the next click anywhere in
        // the window (a back button pressed right after dragging a picture did nothing).
        QWebEngineScript noDrag;
        noDrag.setName(QStringLiteral("lumivista-no-drag"));
        noDrag.setInjectionPoint(QWebEngineScript::DocumentCreation);
        noDrag.setWorldId(QWebEngineScript::ApplicationWorld);
        noDrag.setRunsOnSubFrames(true);
        noDrag.setSourceCode(QStringLiteral(
            "document.addEventListener('dragstart', function (e) { e.preventDefault(); }, true);"));
        profile->scripts()->insert(noDrag);
    }
    return profile;
}

QByteArray WebProfile::rendererLimitFlag(int processes)
{
    if (processes < 1)
        return {};
    return QByteArrayLiteral("--renderer-process-limit=") + QByteArray::number(processes);
}

void WebProfile::clearCache()
{
    shared()->clearHttpCache();
}
