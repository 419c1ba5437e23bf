// The caption view and its limits: the markup is given to the caption view as the album viewer gives
// it (the view measures it, then lays it out as HTML or shows its plain text) at a phone's caption
// size, and the layout is finished; a layout that runs far longer than the limits promise shows as
// the fuzzer's time-out. The plain-text fallback is made for every input.

#include "FuzzSupport.h"

#include "platform/view/RichTextLimits.h"
#include "platform/view/RichTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureWidgetApplication();
    const QString html = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (RichTextLimits::plainText(html).size() > RichTextLimits::kMaxTextLength)
        FuzzSupport::fail("the plain-text fallback is longer than its cut");
    const bool fits = RichTextLimits::fits(html);
    if (fits && html.size() > RichTextLimits::kMaxHtmlLength)
        FuzzSupport::fail("markup longer than the limit fits");
    RichTextView view(QRectF(0, 0, 355, 120));
    view.setHtml(html);
    if (view.showsPlainText() == fits)
        FuzzSupport::fail("the view's choice of HTML or plain text is not the limits' answer");
    view.document()->documentLayout()->documentSize();
    view.document()->idealWidth();
    return 0;
}
