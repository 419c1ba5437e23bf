// The album viewer's caption page: a picture record's caption fields, the credit word and the source
// line, made into HTML and measured by the caption view's limits as the view does before it shows it.
// The input is the fields in order, split at zero bytes; fields past the last one are absent from the
// record, which is not the same as empty.

#include "FuzzSupport.h"

#include "platform/view/RichTextLimits.h"
#include "viewer/CaptionHtml.h"

#include <QList>

#include <optional>

namespace {

std::optional<QString> field(const QList<QByteArray>& fields, qsizetype index)
{
    if (index >= fields.size())
        return std::nullopt;
    return QString::fromUtf8(fields.at(index));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> fields = FuzzSupport::bytes(data, size).split('\0');
    DetailedItem item;
    item.setContent(field(fields, 0));
    item.setAuthor(field(fields, 1));
    item.setLenspostlink(field(fields, 2));
    item.setCopyright(field(fields, 3));
    item.setTitle(field(fields, 4));
    const QString creditWord = field(fields, 5).value_or(QString());
    const QString sourceLine = field(fields, 6).value_or(QString());

    const QString html = CaptionHtml::html(item, creditWord, sourceLine);
    // The view lays out what fits as HTML and shows the plain-text fallback otherwise.
    if (RichTextLimits::fits(html) && html.size() > RichTextLimits::kMaxHtmlLength)
        FuzzSupport::fail("markup longer than the limit fits");
    if (RichTextLimits::plainText(html).size() > RichTextLimits::kMaxTextLength)
        FuzzSupport::fail("the plain-text fallback is longer than its cut");

    const QString link = item.lenspostlink().value_or(QString());
    CaptionHtml::isWebAddress(link);
    CaptionHtml::opensInBrowser(link);
    CaptionHtml::fill(item.content().value_or(QString()), {creditWord, sourceLine, link});
    return 0;
}
