#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>

class PullToRefreshHeader;

// What a pull-to-refresh header asks of the screen that owns the list. The header holds its delegate
// without owning it; a delegate that goes away first detaches itself.
class PullToRefreshHeaderDelegate
{
public:
    PullToRefreshHeaderDelegate() = default;
    PullToRefreshHeaderDelegate(const PullToRefreshHeaderDelegate&) = delete;
    PullToRefreshHeaderDelegate& operator=(const PullToRefreshHeaderDelegate&) = delete;

    // The list was pulled past the trigger and let go: load the data again now.
    virtual void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader* header) = 0;
    // Whether a load is running (then a pull starts no other).
    virtual bool pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader* header) = 0;
    // When the data was last updated; an invalid date shows no last-update text.
    virtual QDateTime pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader* header)
    {
        Q_UNUSED(header)
        return {};
    }

protected:
    virtual ~PullToRefreshHeaderDelegate();

private:
    friend class PullToRefreshHeader;
    QList<QPointer<QObject>> m_headers;
};
