#pragma once

#include "viewer/ViewerPage.h"

#include <QPointer>
#include <QRectF>
#include <QString>

class WebView;

// A web record's page: a web view of the record's address at its place in the pager (only web
// addresses load; anything else leaves an empty page). Web pages are heavy (a renderer each), so one
// is kept only next to the current page.
class WebRecordPage : public ViewerPage
{
    Q_OBJECT
public:
    WebRecordPage(int index, const QRectF& frame, const QString& address, QWidget* pagerContent,
                  QObject* parent = nullptr);
    ~WebRecordPage() override;

    WebView* webView() const;
    QWidget* view() const override;
    void layout(const ViewerGeometry& geometry, bool landscape) override;
    void stopLoading() override;
    int reach() const override { return kReach; }

    static constexpr int kReach = 1;

private:
    QPointer<WebView> m_web;
};
