#include "platform/view/RichTextView.h"

#include "platform/view/RichTextLimits.h"
#include "platform/view/View.h"

#include <QImage>
#include <QMouseEvent>
#include <QTextDocument>

namespace {
// Decodes a data: address ("data:[type][;base64],payload"); null for anything else.
QByteArray dataUrlPayload(const QUrl& url)
{
    if (url.scheme() != u"data")
        return {};
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return {};
    const QByteArray header = encoded.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    return header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// The scheme of `href` as written: the letters before the first ':' when they form a scheme.
QString writtenScheme(const QString& href)
{
    const qsizetype colon = href.indexOf(u':');
    if (colon <= 0)
        return {};
    const QString scheme = href.left(colon).trimmed();
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        const QChar c = scheme.at(i);
        const bool ok =
            (c.isLetter() && c.unicode() < 128) ||
            (i > 0 && ((c.isDigit() && c.unicode() < 128) || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return {};
    }
    return scheme;
}
} // namespace

RichTextView::RichTextView(const QRectF& frame, QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QTextBrowser::anchorClicked, this, &RichTextView::onAnchorClicked);
    if (!frame.isNull())
        View::setFrame(this, frame);
}

void RichTextView::setHtml(const QString& html)
{
    m_showsPlainText = !RichTextLimits::fits(html);
    if (m_showsPlainText)
        setPlainText(RichTextLimits::plainText(html));
    else
        QTextBrowser::setHtml(html);
}

QVariant RichTextView::loadResource(int type, const QUrl& name)
{
    const QByteArray payload = dataUrlPayload(name);
    if (!payload.isNull())
        return payload;
    // An empty answer would make the document open the address itself, as a local file (a path, a
    // file: address, a relative one, a device that never ends). A refused resource is answered with
    // something that draws nothing: one clear pixel for an image, an empty text for anything else.
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QByteArray("");
}

void RichTextView::mouseReleaseEvent(QMouseEvent* event)
{
    // anchorClicked comes from inside this release, with a QUrl that has lost the scheme's case.
    m_releasedHref = anchorAt(event->position().toPoint());
    QTextBrowser::mouseReleaseEvent(event);
    m_releasedHref.clear();
}

void RichTextView::onAnchorClicked(const QUrl& url)
{
    QString scheme = url.scheme();
    if (!m_releasedHref.isEmpty() && QUrl(m_releasedHref) == url) {
        const QString written = writtenScheme(m_releasedHref);
        if (written.compare(scheme, Qt::CaseInsensitive) == 0)
            scheme = written;
    }
    const bool allowed = m_policy ? m_policy(url, scheme, LinkClicked) : true;
    emit linkActivated(url, allowed);
}
