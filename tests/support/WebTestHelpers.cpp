/*
 * Builds HTML test pages and drives a WebView from tests. evaluate runs a script and spins the
 * event loop until its callback answers. click uses evaluate to find an element's centre, then
 * sends a real mouse click to the engine's input widget.
 */
#include "WebTestHelpers.h"

#include "platform/web/WebView.h"

#include <QTest>
#include <QWebEngineView>

namespace WebTest {

QByteArray pageWithHead(const QByteArray& head, const QByteArray& body)
{
    // The page's own head content goes before the shared style rule, which makes every link and
    // button a 200 by 40 block.
    return "<html><head>" + head +
           "<style>a,button{display:block;height:40px;width:200px}</style></head><body>" + body +
           "</body></html>";
}

QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return pageWithHead("<title>" + title + "</title>", body);
}

QVariant evaluate(WebView* view, const QString& script)
{
    if (!view)
        return {};
    QVariant result;
    bool answered = false;
    QObject context;
    // The callback writes into locals captured by reference. qWaitFor runs the event loop until
    // answered is set or kLoadTimeout passes, and a timeout gives the same invalid QVariant as a
    // null view.
    view->evaluateJavaScript(script, &context, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, kLoadTimeout))
        return {};
    return result;
}

bool click(WebView* view, const QString& id)
{
    // The script returns null for an unknown id, so toList gives an empty list and the size check
    // fails. Otherwise it returns the centre in viewport coordinates: a 200 by 40 block at (8, 8)
    // gives [108, 28].
    const QVariantList centre =
        evaluate(view, QStringLiteral("(function(){var e=document.getElementById('%1'); if (!e) return null;"
                                      "var r=e.getBoundingClientRect();"
                                      "return [r.x + r.width / 2, r.y + r.height / 2];})()")
                           .arg(id))
            .toList();
    if (centre.size() != 2)
        return false;
    // The click goes to the focus proxy of the first QWebEngineView found under the WebView, with
    // the centre rounded to whole pixels.
    auto* engineView = view->findChild<QWebEngineView*>();
    if (!engineView || !engineView->focusProxy())
        return false;
    QTest::mouseClick(engineView->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
    return true;
}

} // namespace WebTest
