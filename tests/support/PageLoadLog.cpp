/*
 * Finds the QWebEngineView inside a WebView and appends each loadingChanged event of its page to
 * entries as a status and URL, in arrival order. ends counts the entries that are not starts,
 * waitForEnds polls that count, and summary turns the list into short comparable lines.
 */
#include "PageLoadLog.h"

#include "WebTestHelpers.h"

#include "platform/web/WebView.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

PageLoadLog::PageLoadLog(WebView* view)
{
    // With a null view or no such child, m_page stays null, nothing is connected and entries stays
    // empty.
    if (auto* engineView = view ? view->findChild<QWebEngineView*>() : nullptr)
        m_page = engineView->page();
    if (!m_page)
        return;
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        entries.append({info.status(), info.url()});
        if (onEvent)
            onEvent(entries.constLast());
    });
}

int PageLoadLog::ends() const
{
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) {
        // For example, start, finish, start, stop gives 2.
        return e.status != QWebEngineLoadingInfo::LoadStartedStatus;
    }));
}

bool PageLoadLog::waitForEnds(int count)
{
    // qWaitFor keeps processing events while it polls, which is what lets loadingChanged arrive
    // and grow entries.
    return QTest::qWaitFor([&] { return ends() >= count; }, WebTest::kLoadTimeout);
}

QStringList PageLoadLog::summary() const
{
    QStringList out;
    for (const Entry& e : entries) {
        QString what;
        switch (e.status) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            what = QStringLiteral("start");
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            what = QStringLiteral("finish");
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            what = QStringLiteral("fail");
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            what = QStringLiteral("stop");
            break;
        }
        const QString where = e.url.scheme().startsWith(u"http")
                                  ? e.url.path() + (e.url.hasQuery() ? u'?' + e.url.query() : QString())
                                  : e.url.toString();
        out.append(what + u' ' + where);
    }
    return out;
}
