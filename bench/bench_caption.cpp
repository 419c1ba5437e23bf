// Lays out captions at the edge of what RichTextLimits lets through as rich text, as the album viewer's
// caption view does (its width, its engine), and prints how long each takes against the 100 ms bound a
// caption must stay under on the UI thread; the hostile captions that once froze the screen are among
// them (they must now show as plain text, quickly). Also times the plain-text fallback on captions of
// 1 MB and 16 MB of '&', which once took quadratic time. Exits non-zero when a caption is over the bound.
#include "platform/view/RichTextLimits.h"
#include "platform/view/RichTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kBoundMs = 100;
constexpr int kRuns = 5;

struct Caption
{
    const char* name;
    QString html;
};

QString repeated(const char* piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

std::vector<Caption> captions()
{
    const int maxText = int(RichTextLimits::kMaxTextLength);
    const QString longWord = QString(RichTextLimits::kMaxWordLength, u'w');
    // Three nested tables whose innermost holds as many cells as the element bound leaves, sharing
    // the text bound; `cell` fills each cell.
    const auto nestedTables = [](int cells, const QString& cell) {
        QString html = QStringLiteral("<table><tr><td><table><tr><td><table><tr>");
        for (int i = 0; i < cells; ++i)
            html += QStringLiteral("<td>") + cell;
        return html + QStringLiteral("</tr></table></td></tr></table></td></tr></table>");
    };
    return {
        // Hostile captions: these froze the screen for seconds; now they must show as plain text.
        {"quoted '>' tables x16", repeated("<table><tr><td><i t=\"></table>\">", 16)},
        {"quoted '>' tables x8", repeated("<table><tr><td><i t=\"></table>\">", 8)},
        {"cells under captions x16", "<table>" + repeated("<caption><td>", 16)},
        {"CDATA-like tables x16", repeated("<![CDATA[ > <table><tr><td> ]]>", 16)},
        // The costliest shapes the limits still let through as rich text.
        {"3 nested tables, 92 cells of text", nestedTables(92, QString(maxText / 92, u'x'))},
        {"3 nested tables, 3 cells of long words", nestedTables(3, (longWord + u' ').left(maxText / 3 - 1))},
        {"16 nested divs, longest words", repeated("<div>", 16) + (longWord + u' ').repeated(3) +
                                              QString(maxText - 3 * (int(longWord.size()) + 1), u'y')},
        {"100 paragraphs of text",
         (QStringLiteral("<p>") + QString(maxText / 100 - 1, u'x') + u' ').repeated(100)},
        {"99 list items", "<ul>" + repeated("<li>item item item item item item item item", 99) + "</ul>"},
        {"ideographs", "<p>" + QString(maxText, QChar(0x4E2D)) + "</p>"},
    };
}

double layoutMs(const QString& html, bool* plain)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        RichTextView view(QRectF(0, 0, 355, 200));
        view.setHtml(html);
        view.document()->setTextWidth(355);
        view.document()->documentLayout()->documentSize();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        *plain = view.showsPlainText();
    }
    std::sort(runs.begin(), runs.end());
    return runs.back();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int over = 0;
    std::printf("caption layout, slowest of %d runs, bound %.0f ms\n", kRuns, kBoundMs);
    for (const Caption& caption : captions()) {
        bool plain = false;
        const double ms = layoutMs(caption.html, &plain);
        const bool tooSlow = ms > kBoundMs;
        over += tooSlow ? 1 : 0;
        std::printf("  %-40s %8.2f ms  %-10s %s\n", caption.name, ms, plain ? "plain text" : "rich text",
                    tooSlow ? "OVER THE BOUND" : "");
    }
    for (const qsizetype megabytes : {1, 16}) {
        const QString html(megabytes * 1024 * 1024, u'&');
        QElapsedTimer timer;
        timer.start();
        const QString text = RichTextLimits::plainText(html);
        std::printf("plain text of %lld MB of '&': %.2f ms (%lld characters kept)\n", qlonglong(megabytes),
                    double(timer.nsecsElapsed()) / 1e6, qlonglong(text.size()));
    }
    return over == 0 ? 0 : 1;
}
