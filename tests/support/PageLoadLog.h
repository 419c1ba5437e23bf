#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>

#include <functional>

#include <QWebEnginePage>
class WebView;

// Records the main-frame loads the engine reports for one WebView's page, as they happen: the events
// a test waits on and counts, whoever the view's delegate is. Its connection is made after the view's
// own, so when it records an event the view has already handled (and queued) its share of it.
class PageLoadLog : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        QWebEngineLoadingInfo::LoadStatus status;
        QUrl url;
    };

    explicit PageLoadLog(WebView* view);

    QList<Entry> entries;
    // Runs for each event right after it is recorded (for a test that acts at that very moment).
    std::function<void(const Entry&)> onEvent;

    // Loads that ended (succeeded, failed or stopped) so far.
    int ends() const;
    // Waits until `count` loads have ended in all; false when they did not in time.
    [[nodiscard]] bool waitForEnds(int count);
    // "start /a.html", "finish /a.html", "fail /x.html", "stop /b.html": compact, for comparing.
    QStringList summary() const;

    QWebEnginePage* page() const { return m_page; }

private:
    QPointer<QWebEnginePage> m_page;
};
