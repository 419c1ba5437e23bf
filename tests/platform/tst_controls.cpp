// Controls: the switch, the plain-text view with its content inset, and the caption's rich-text view
// (no script, no remote resource, links put to a policy and never followed).
#include "platform/core/DeviceProfile.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/RichTextLimits.h"
#include "platform/view/RichTextView.h"
#include "platform/view/Switch.h"
#include "platform/view/TextView.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "TestClock.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {
// The first row, from the top, that holds a pixel darker than mid-grey; -1 for none.
int firstInkRow(const QImage& image)
{
    // Scans whole rows top to bottom and stops at the first dark pixel in any column, so the
    // result is the topmost ink. A white background has a grey value of 255 and never counts.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}
} // namespace

// Each slot gets a fresh test clock and a visible white window from init(); controls created with
// the window as parent need no delete, because cleanup() destroys the window and its children.
class tst_Controls : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        window = std::make_unique<Window>(DeviceProfile::current().bounds());
        window->setBackgroundColor(Qt::white);
        window->makeKeyAndVisible();
        // Mouse events sent through the window handle need the window mapped and exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        clock.reset();
    }

    void switchKeepsThePlatformSize()
    {
        auto* control = new Switch(window.get());
        // The size stays 51 by 31 whatever frame is set: setFrame keeps only the origin, so a zero
        // size grows to it and a 200 by 100 size shrinks to it.
        QCOMPARE(control->size(), QSize(51, 31));
        View::setFrame(control, QRectF(20, 40, 0, 0));
        QCOMPARE(View::frame(control), QRectF(20, 40, 51, 31));
        View::setFrame(control, QRectF(5, 6, 200, 100));
        QCOMPARE(View::frame(control), QRectF(5, 6, 51, 31));
    }

    void switchSetFromCodeSendsNothing()
    {
        Switch control(window.get());
        QSignalSpy changed(&control, &Switch::valueChanged);
        QVERIFY(!control.isOn());
        // Without the animation flag the thumb jumps straight to the end, 1.0 for on.
        control.setOn(true);
        QVERIFY(control.isOn());
        QCOMPARE(control.thumbPosition(), 1.0);
        // Animated: the thumb slides on the clock and arrives after the slide time.
        control.setOn(false, true);
        QVERIFY(!control.isOn());
        // Half the slide time leaves the thumb strictly between the ends; the other half plus 0.05
        // makes sure it has arrived at 0.0.
        clock->advance(Switch::kSlideSeconds / 2);
        QVERIFY(control.thumbPosition() > 0 && control.thumbPosition() < 1);
        clock->advance(Switch::kSlideSeconds / 2 + 0.05);
        QCOMPARE(control.thumbPosition(), 0.0);
        // Set again without animation in the middle of a slide: it lands at once and stays.
        control.setOn(true, true);
        clock->advance(0.05);
        // A non-animated set during a slide cancels it: after a further second the thumb has not
        // moved, so no leftover animation is running.
        control.setOn(false);
        QCOMPARE(control.thumbPosition(), 0.0);
        clock->advance(1);
        QCOMPARE(control.thumbPosition(), 0.0);
        // Not one of the setOn calls above emits valueChanged; only clicks do, as the next test
        // shows.
        QCOMPARE(changed.size(), 0);
    }

    void switchClickToggles()
    {
        auto* control = new Switch(window.get());
        View::setFrame(control, QRectF(100, 100, 0, 0));
        control->show();
        QSignalSpy changed(control, &Switch::valueChanged);
        // The control's parent is the window, so its geometry centre is already in window
        // coordinates and can be given to the window handle.
        const QPoint middle = control->geometry().center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, middle);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QVERIFY(control->isOn());
        // It slides rather than jumps.
        QVERIFY(control->thumbPosition() < 1);
        clock->advance(1);
        QCOMPARE(control->thumbPosition(), 1.0);
        // A second click before the first slide ends turns it back.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, middle);
        clock->advance(0.05);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, middle);
        clock->advance(1);
        // One signal per click, each carrying the new value, in order: on, off, on.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QCOMPARE(changed.at(2).at(0).toBool(), true);
        QVERIFY(control->isOn());
        QCOMPARE(control->thumbPosition(), 1.0);
        // Disabled: clicks do nothing.
        control->setEnabled(false);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, middle);
        // Disabled, the click neither emits nor changes the state, which stays on.
        QCOMPARE(changed.size(), 3);
        QVERIFY(control->isOn());
    }

    void switchDrawsTheTintWhenOn()
    {
        // The control has no parent and is never shown; grab() renders it offscreen at its fixed
        // 51 by 31 size.
        Switch control;
        control.setOnTintColor(QColor(255, 215, 0));
        control.setOn(false);
        // Off: the track beside the thumb (at the left end) is white.
        QImage shot = control.grab().toImage();
        QCOMPARE(shot.pixelColor(40, 15), QColor(Qt::white));
        control.setOn(true);
        // On: the thumb sits at the right end, and the track at the left shows the tint.
        shot = control.grab().toImage();
        // On the middle row y = 15, x = 10 and x = 40 sample the left and right parts; x = 40 is
        // white in both states, as track when off and under the thumb when on.
        QCOMPARE(shot.pixelColor(10, 15), QColor(255, 215, 0));
        QCOMPARE(shot.pixelColor(40, 15), QColor(Qt::white));
    }

    void textViewShowsPlainText()
    {
        TextView view(QRectF(0, 0, 200, 100));
        // The text mixes markup, an ampersand, a link and a newline; setText must keep it
        // verbatim, with no anchor format in the first block and the newline making exactly two
        // blocks.
        const QString text = QStringLiteral("<b>not bold</b> & <a href=\"http://x\">no link</a>\n第二行");
        view.setText(text);
        QCOMPARE(view.text(), text);
        QVERIFY(!view.document()->begin().charFormat().isAnchor());
        QCOMPARE(view.document()->blockCount(), 2);
        // The second argument asks for bold, which the font check below reads back.
        view.setSystemFont(15, true);
        view.setTextColor(QColor(1, 2, 3));
        QCOMPARE(view.font().pixelSize(), 15);
        QVERIFY(view.font().bold());
        QCOMPARE(view.textColor(), QColor(1, 2, 3));
    }

    void textViewEditableOrReadOnly_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << true;
        QTest::newRow("read-only") << false;
    }
    void textViewEditableOrReadOnly()
    {
        QFETCH(bool, editable);
        // Parented to the window and shown, so the view can take focus and receive typed keys.
        auto* view = new TextView(QRectF(0, 100, 300, 100), window.get());
        view->show();
        view->setText(QStringLiteral("abc"));
        view->setEditable(editable);
        QCOMPARE(view->isEditable(), editable);
        view->setFocus();
        // Focus and the cursor at the end make the typed keys append after "abc".
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, QStringLiteral("de"));
        // Editable, "de" is appended to give "abcde"; read-only, the keys are ignored and the text
        // stays "abc".
        QCOMPARE(view->text(), editable ? QStringLiteral("abcde") : QStringLiteral("abc"));
        // Read-only text can still be selected (and copied).
        view->selectAll();
        QCOMPARE(view->textCursor().selectedText(), view->text());
    }

    void textViewContentInset_data()
    {
        QTest::addColumn<QMarginsF>("inset");
        QTest::addColumn<QPointF>("firstLine");
        // The text sits 8 points from the content's top and 5 from its left edge.
        QTest::newRow("none") << QMarginsF() << QPointF(5, 8);
        // The inset adds to the default 5 and 8: QMarginsF is left, top, right, bottom, so 20 and
        // 10 give (5 + 20, 8 + 10) = (25, 18).
        QTest::newRow("positive") << QMarginsF(20, 10, 0, 0) << QPointF(25, 18);
        // As a caption uses it: pulled up to the top edge and one point past the left one.
        QTest::newRow("negative") << QMarginsF(-6, -8, -6, -6) << QPointF(-1, 0);
    }
    void textViewContentInset()
    {
        QFETCH(QMarginsF, inset);
        QFETCH(QPointF, firstLine);
        auto* view = new TextView(QRectF(0, 100, 300, 120), window.get());
        view->show();
        view->setSystemFont(15);
        view->setText(QStringLiteral("MMMM WWWW HHHH"));
        view->setContentInset(inset);
        QCOMPARE(view->contentInset(), inset);
        // firstLineRect() is in view coordinates, so its top-left is the default offset plus the
        // inset.
        const QRectF line = view->firstLineRect();
        QCOMPARE(line.topLeft(), firstLine);
        // The text wraps at the view's width whatever the side insets are.
        QCOMPARE(view->viewport()->width(), view->width());
        // Drawn where it is laid out: a pulled-up caption has ink in the top 8 rows, others do not.
        const int ink = firstInkRow(view->grab().toImage());
        // At least one dark pixel must exist, or the row comparison below would compare against
        // "no ink".
        QVERIFY(ink >= 0);
        // The default offset puts the glyph tops at row 8 or lower, so only the negative row draws
        // ink above row 8.
        QCOMPARE(ink < 8, firstLine.y() < 8);
    }

    void textViewScrollingOnOrOff_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void textViewScrollingOnOrOff()
    {
        QFETCH(bool, enabled);
        auto* view = new TextView(QRectF(0, 100, 300, 80), window.get());
        view->show();
        QStringList lines;
        // Fifty lines in an 80-point-tall view overflow it, so there is room to scroll.
        for (int i = 0; i < 50; ++i)
            lines << QStringLiteral("line %1").arg(i);
        view->setText(lines.join(u'\n'));
        view->setScrollEnabled(enabled);
        QCOMPARE(view->isScrollEnabled(), enabled);
        // A delta of -120 is one wheel notch towards the bottom. The event goes straight to the
        // viewport, and its accepted flag is read afterwards to tell whether the view kept it.
        QWheelEvent wheel(QPointF(50, 40), view->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->verticalScrollBar()->value() > 0, enabled);
        // Off, the wheel is left to the views behind.
        QCOMPARE(wheel.isAccepted(), enabled);
    }

    void richTextRunsNoScript()
    {
        // No parent: the HTML holds a script element and an onclick attribute, and both
        // paragraphs' text must still appear.
        RichTextView view(QRectF(0, 0, 300, 100));
        view.setHtml(QStringLiteral("<p>before</p><script>document.title = 'ran'; alert('x');</script>"
                                    "<p onclick=\"alert('y')\">after</p>"));
        const QString shown = view.toPlainText();
        QVERIFY2(shown.contains(u"before") && shown.contains(u"after"), qPrintable(shown));
        QVERIFY2(!shown.contains(u"alert") && !shown.contains(u"document"), qPrintable(shown));
        // An empty title shows that the script's assignment to document.title never ran.
        QVERIFY(view.documentTitle().isEmpty());
    }

    void richTextFetchesNoRemoteResource()
    {
        // The local server serves an image and a stylesheet and counts the requests made for each
        // path.
        TestContentServer server;
        server.setBody(QStringLiteral("/x.jpg"), jpeg(), 200, "image/jpeg");
        server.setBody(QStringLiteral("/style.css"), "p { color: red }", 200, "text/css");
        server.setBody(QStringLiteral("/barrier"), "ok");
        auto* view = new RichTextView(QRectF(0, 100, 300, 200), window.get());
        view->show();
        view->setHtml(QStringLiteral("<html><head><link rel=stylesheet href=\"%1\"></head><body>"
                                     "<img src=\"%2\" width=40 height=40> <p>text</p></body></html>")
                          .arg(server.url(QStringLiteral("/style.css")).toString(),
                               server.url(QStringLiteral("/x.jpg")).toString()));
        // Laid out and drawn, which is when images are asked for.
        view->grab();
        // Lets any request the view queued during layout start before the barrier request is made.
        QCoreApplication::processEvents();
        // A later request to the same server is the barrier: anything the view sent came before it.
        QNetworkAccessManager network;
        // The reply is declared after the manager, so it is destroyed first, before the manager
        // that made it.
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(server.url(QStringLiteral("/barrier")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(server.requestCount(QStringLiteral("/barrier")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/x.jpg")), 0);
        QCOMPARE(server.requestCount(QStringLiteral("/style.css")), 0);
        // The full list being only "/barrier" shows that the view asked for nothing at all, not
        // just for neither of the two known paths.
        QCOMPARE(server.requestedPaths(), QStringList{QStringLiteral("/barrier")});
    }

    void richTextDrawsOnlyDataResources_data()
    {
        // "<png>" stands for the path of a small red picture on the local disk.
        QTest::addColumn<QString>("source");
        // Rows hold placeholders because the temporary picture path is known only at run time; the
        // test body swaps them in before building the HTML.
        QTest::addColumn<bool>("draws");
        QTest::newRow("absolute path") << "<png>" << false;
        QTest::newRow("file address") << "file://<png>" << false;
        QTest::newRow("relative path climbing out") << "<relative png>" << false;
        // Read by the document itself, it would never end and fill the memory.
        QTest::newRow("device without end") << "/dev/zero" << false;
        QTest::newRow("http") << "http://127.0.0.1:1/x.png" << false;
        // Only the data address, which carries the picture inside the HTML itself, may be drawn.
        QTest::newRow("data address") << "<data png>" << true;
    }
    void richTextDrawsOnlyDataResources()
    {
        QFETCH(QString, source);
        QFETCH(bool, draws);
        QTemporaryDir dir;
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray png = encodedImage(red, "PNG");
        const QString path = dir.filePath(QStringLiteral("red.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        file.close();
        // The relative path must start with "../", meaning the temporary folder lies outside the
        // working directory, so that row really climbs out.
        const QString relative = QDir::current().relativeFilePath(path);
        QVERIFY2(relative.startsWith(QStringLiteral("../")), qPrintable(relative));
        // The replacements edit `source` in place; each row holds at most one placeholder, and
        // rows without one, such as "/dev/zero" and the http address, pass through unchanged.
        source.replace(QStringLiteral("<relative png>"), relative)
            .replace(QStringLiteral("<data png>"),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()))
            .replace(QStringLiteral("<png>"), path);

        RichTextView view(QRectF(0, 0, 100, 100));
        view.setHtml(QStringLiteral("<img src=\"%1\" width=40 height=40>").arg(source));
        const QImage shot = view.grab().toImage();
        // Counts only strongly red, opaque pixels (red above 200, green and blue below 60), so the
        // white background and soft edges never count.
        int redPixels = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                redPixels += c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        }
        // A drawn picture must give at least one red pixel; a refused source must give none.
        if (draws)
            QVERIFY(redPixels > 0);
        else
            QCOMPARE(redPixels, 0);
    }

    void richTextPastItsBoundsShowsPlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("shows"); // a part of the text shown

        // Each of these held the UI thread for minutes when laid out as HTML.
        QTest::newRow("30 nested tables")
            << QStringLiteral("<table><tr><td>").repeated(30) + QStringLiteral("deep") +
                   QStringLiteral("</td></tr></table>").repeated(30)
            << true << "deep";
        QTest::newRow("20000 list items")
            << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(20000) + QStringLiteral("</ul>")
            << true << "item";
        // 10 * 1024 * 1024 = 10,485,760 copies of one letter with no space to break on.
        QTest::newRow("10 MB word") << QString(10 * 1024 * 1024, u'w') << true << "www";
        QTest::newRow("a table of 150 cells")
            << "<table><tr>" + QStringLiteral("<td>cell").repeated(150) + "</tr></table>" << true << "cell";
        QTest::newRow("deep nesting of plain elements")
            << QStringLiteral("<div>").repeated(200) + QStringLiteral("x &amp; y") +
                   QStringLiteral("</div>").repeated(200)
            << true << "x & y";
        // Captions as servers write them stay rich.
        QTest::newRow("caption with a link")
            << "<p>说明<br><a href=\"http://e.invalid/\">链接</a></p>" << false << "链接";
        // The pairs bracket the limits: two nested tables stay rich against thirty, sixty list
        // items against twenty thousand, and a single row of 150 cells already falls back.
        QTest::newRow("two nested tables")
            << "<table><tr><td><table><tr><td>cell</td></tr></table></td></tr></table>" << false << "cell";
        QTest::newRow("many unclosed paragraphs")
            << QStringLiteral("<p>para").repeated(60) << false << "para";
        QTest::newRow("long list items without end tags")
            << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(60) + QStringLiteral("</ul>")
            << false << "item";
    }
    void richTextPastItsBoundsShowsPlainText()
    {
        QFETCH(QString, html);
        QFETCH(bool, plain);
        QFETCH(QString, shows);
        RichTextView view(QRectF(0, 0, 300, 200));
        view.setHtml(html);
        // showsPlainText() reports which path was taken; in both cases the row's sample text must
        // appear.
        QCOMPARE(view.showsPlainText(), plain);
        const QString text = view.toPlainText();
        QVERIFY(text.contains(shows));
        // The shown text never exceeds kMaxTextLength, so any input longer than the limit must be
        // shortened before it is shown.
        QVERIFY(text.size() <= RichTextLimits::kMaxTextLength);
        // A non-null grab shows that layout and drawing finish for each row.
        QVERIFY(!view.grab().isNull());
    }

    void richTextLinksGoToThePolicy_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("answer");
        // `answer` is what the policy returns; `scheme` is what it must be handed. "HTTP" is
        // passed on exactly as written, and the policy's answer, not the scheme, decides what
        // happens.
        QTest::newRow("http") << "http://example.com/a?b=1"
                              << "http" << false;
        QTest::newRow("https") << "https://example.com/"
                               << "https" << false;
        QTest::newRow("capital HTTP keeps its case") << "HTTP://example.com/"
                                                     << "HTTP" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com"
                                << "mailto" << false;
        QTest::newRow("ftp") << "ftp://example.com/f"
                             << "ftp" << true;
        QTest::newRow("tel") << "tel:12345"
                             << "tel" << true;
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "javascript" << true;
    }
    void richTextLinksGoToThePolicy()
    {
        QFETCH(QString, href);
        QFETCH(QString, scheme);
        QFETCH(bool, answer);
        auto* view = new RichTextView(QRectF(0, 100, 300, 200), window.get());
        view->show();
        const QString html =
            QStringLiteral("<html><body>caption <a href=\"%1\" target=_blank>the link</a></body></html>")
                .arg(href);
        view->setHtml(html);
        const QString shown = view->toPlainText();
        // Records each policy call, so the test can check that exactly one was made and what it
        // carried.
        struct Call
        {
            QUrl url;
            QString scheme;
            RichTextView::NavigationType type;
        };
        QList<Call> calls;
        view->setLinkPolicy([&](const QUrl& url, const QString& s, RichTextView::NavigationType type) {
            calls.append({url, s, type});
            return answer;
        });
        QSignalSpy activated(view, &RichTextView::linkActivated);

        // The middle of the link's text, found through the layout.
        QTextCursor cursor(view->document());
        // The caption is a single block, so the index of "link" in the plain text is also its
        // position in the document.
        cursor.setPosition(shown.indexOf(u"link"));
        // Two points right of the cursor's centre lands on the link's glyphs rather than on the
        // caret line before them.
        const QPoint onLink = view->cursorRect(cursor).center() + QPoint(2, 0);
        // Confirms the point is over the anchor before clicking, so a missing call below means the
        // click was lost, not misplaced.
        QCOMPARE(view->anchorAt(onLink), href);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLink);

        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).url, QUrl(href));
        QCOMPARE(calls.at(0).scheme, scheme);
        QCOMPARE(calls.at(0).type, RichTextView::LinkClicked);
        QCOMPARE(activated.size(), 1);
        // The signal's second argument carries the policy's answer unchanged.
        QCOMPARE(activated.at(0).at(1).toBool(), answer);
        // Whatever the answer, the caption stays as it was.
        QVERIFY(view->source().isEmpty());
        QCOMPARE(view->toPlainText(), shown);

        // A click beside the link asks nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 150));
        QCOMPARE(calls.size(), 1);
    }

    void controlsComeFromLayoutResources()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("Caption.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three outlets under one root View; the JSON sets the switch's size to zero and the
        // caption text to markup, to check the same rules as the direct tests.
        file.write(R"({"objects": [{"class": "View", "frame": [0, 0, 320, 200], "subviews": [
            {"class": "Switch", "outlet": "toggle", "frame": [10, 10, 0, 0], "on": true,
             "onTintColor": [255, 215, 0]},
            {"class": "TextView", "outlet": "caption", "frame": [10, 50, 300, 77], "text": "<b>x</b>",
             "fontSize": 15, "textColor": "white", "backgroundColor": "transparent", "editable": false,
             "scrollEnabled": false},
            {"class": "RichTextView", "outlet": "web", "frame": [10, 130, 300, 60]}]}]})");
        file.close();
        // The folder override is set only around the load and cleared at once, so a failing check
        // below cannot leave it in place.
        LayoutResource::setFolderOverride(folder.path());
        LayoutResource::Result result = LayoutResource::load(QStringLiteral("Caption"));
        LayoutResource::setFolderOverride({});
        QVERIFY2(result.isValid(), qPrintable(result.error));
        // The first top-level object is put in a unique_ptr so it is deleted when the slot
        // returns.
        std::unique_ptr<QWidget> root(result.topLevelObjects.value(0));

        auto* toggle = result.outlet<Switch>(QStringLiteral("toggle"));
        QVERIFY(toggle);
        // The zero-sized frame from the file becomes 51 by 31, as when the frame is set in code.
        QCOMPARE(View::frame(toggle), QRectF(10, 10, 51, 31));
        QVERIFY(toggle->isOn());
        QCOMPARE(toggle->onTintColor(), QColor(255, 215, 0));

        auto* caption = result.outlet<TextView>(QStringLiteral("caption"));
        QVERIFY(caption);
        // The markup from the file stays literal, since a TextView shows plain text.
        QCOMPARE(caption->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(caption->font().pixelSize(), 15);
        QCOMPARE(caption->textColor(), QColor(Qt::white));
        // "transparent" in the file gives a background with alpha 0.
        QCOMPARE(caption->backgroundColor().alpha(), 0);
        QVERIFY(!caption->isEditable());
        QVERIFY(!caption->isScrollEnabled());

        QVERIFY(result.outlet<RichTextView>(QStringLiteral("web")));
    }

private:
    // An 8 by 8 blue JPEG served as the "/x.jpg" body, which the view must never request.
    static QByteArray jpeg()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return encodedImage(image, "JPEG");
    }

    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
