#pragma once

#include <QRectF>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

// A caption in HTML, drawn by Qt's rich-text engine: it runs no script and fetches nothing. Images
// load only from data: addresses; any other address (http, https, file, relative, a device) is
// answered with an empty resource that draws nothing, so markup from a server can neither reach the
// network nor read local files. HTML past what the engine lays out promptly (RichTextLimits) is shown
// as its plain text. A clicked link is put to the link policy with its address, its scheme as written
// and the navigation type, and never navigates by itself. Clear background, no frame, no scroll bars.
class RichTextView : public QTextBrowser
{
    Q_OBJECT
public:
    // Numbered as the platform numbers them (a clicked link is 0); a caption reports only clicked links.
    enum NavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

    // `scheme` keeps the letter case of the link as written ("HTTP" stays "HTTP"), which QUrl does
    // not. The answer says whether the view may follow the link; the caption has nothing to load
    // itself, so either way it keeps showing its own HTML.
    using LinkPolicy = std::function<bool(const QUrl& url, const QString& scheme, NavigationType type)>;

    explicit RichTextView(const QRectF& frame = {}, QWidget* parent = nullptr);

    void setLinkPolicy(LinkPolicy policy) { m_policy = std::move(policy); }

    // Shows `html`, or its plain text when it is past RichTextLimits. Hides QTextEdit::setHtml, so a
    // caption set through this class is always measured first.
    void setHtml(const QString& html);
    // True when the last setHtml() showed the plain-text fallback.
    bool showsPlainText() const { return m_showsPlainText; }

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // Sent after the policy has been asked about a clicked link.
    void linkActivated(const QUrl& url, bool allowed);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);

    LinkPolicy m_policy;
    bool m_showsPlainText = false;
    // The href of the anchor under the last mouse release, as written in the HTML.
    QString m_releasedHref;
};
