/*
 * Builds the end-of-album page as a web record page at the server's preview address, paints its
 * web view black, and lays it out again through the geometry's end-page frame whenever the
 * orientation changes.
 */
#include "viewer/EndPage.h"

#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "settings/BuildSettings.h"
#include "viewer/ViewerGeometry.h"

#include <QPalette>

#include <limits>

EndPage::EndPage(int index, const ViewerGeometry& geometry, bool landscape, QWidget* pagerContent,
                 QObject* parent)
    : WebRecordPage(index, geometry.endPageFrame(index, landscape),
                    BuildSettings::serverUrl() + QStringLiteral("/mbpreview/index.php"), pagerContent, parent)
{
    // The black fill is set only when the page actually made a web view.
    if (WebView* web = webView()) {
        web->setAutoFillBackground(true);
        QPalette palette = web->palette();
        palette.setColor(QPalette::Window, Qt::black);
        web->setPalette(palette);
    }
}

void EndPage::layout(const ViewerGeometry& geometry, bool landscape)
{
    View::setFrame(webView(), geometry.endPageFrame(index(), landscape));
}

int EndPage::reach() const
{
    // The largest int as reach: the strip never finds this page too far from the current one, so
    // settling never releases it.
    return std::numeric_limits<int>::max();
}
