#include "viewer/WebRecordPage.h"

#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "viewer/CaptionHtml.h"
#include "viewer/ViewerGeometry.h"

#include <QUrl>

WebRecordPage::WebRecordPage(int index, const QRectF& frame, const QString& address, QWidget* pagerContent,
                             QObject* parent)
    : ViewerPage(index, parent), m_web(new WebView(frame, pagerContent))
{
    m_web->show();
    if (CaptionHtml::isWebAddress(address))
        m_web->loadRequest(QUrl(address.trimmed()));
}

WebRecordPage::~WebRecordPage()
{
    if (!m_web)
        return;
    // The engine may still be delivering to the view: it leaves the pager now and goes once control
    // is back in the event loop.
    m_web->setDelegate(nullptr);
    m_web->stopLoading();
    View::removeFromSuperview(m_web);
    m_web->deleteLater();
}

WebView* WebRecordPage::webView() const
{
    return m_web;
}

QWidget* WebRecordPage::view() const
{
    return m_web;
}

void WebRecordPage::layout(const ViewerGeometry& geometry, bool landscape)
{
    View::setFrame(m_web, geometry.pageFrame(index(), landscape));
}

void WebRecordPage::stopLoading()
{
    if (m_web)
        m_web->stopLoading();
}
