#include "viewer/AlbumAnswer.h"

#include "data/JsonEntryCap.h"
#include "data/JsonText.h"
#include "data/RecordJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The characters the album reader removes before parsing, all of them ASCII: in valid UTF-8 their
// bytes never stand inside another character, so removing the bytes removes the characters.
constexpr char kRemoved[] = {0x07, 0x08, 0x0C, 0x0A, 0x0D, 0x09, 0x0B, 0x5C};

bool isRemoved(char c)
{
    // Every removed character but the backslash is a control character below 0x0E.
    constexpr unsigned kControls = (1u << 0x07) | (1u << 0x08) | (1u << 0x09) | (1u << 0x0A) | (1u << 0x0B) |
                                   (1u << 0x0C) | (1u << 0x0D);
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x5C || (byte < 0x20 && (kControls >> byte) & 1u);
}

// One pass over a cleaned body that holds an object of texts and arrays of objects of texts and
// texts, the shape the server writes. It answers nothing at the first thing outside that shape
// (a number, a literal, a byte-order mark, deeper nesting, a syntax error),
// and the general reader then decides.
class PlainAnswer
{
public:
    explicit PlainAnswer(QByteArrayView text)
        : m_begin(text.data()), m_at(text.data()), m_end(text.data() + text.size())
    {
    }

    std::optional<AlbumAnswer::Result> read()
    {
        std::optional<QByteArrayView> counttotal;
        std::vector<AlbumRecords::Span> pictures;
        if (!take('{'))
            return std::nullopt;
        if (!take('}')) {
            do {
                QByteArrayView key;
                if (!text(&key) || !take(':'))
                    return std::nullopt;
                skipSpaces();
                if (peek('"')) {
                    QByteArrayView value;
                    if (!text(&value))
                        return std::nullopt;
                    // A member named twice keeps its last value.
                    if (key == "counttotal")
                        counttotal = value;
                    else if (key == "picture")
                        pictures.clear();
                } else if (peek('[') && key == "picture") {
                    pictures.clear();
                    if (!array(&pictures))
                        return std::nullopt;
                } else {
                    return std::nullopt;
                }
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        skipSpaces();
        if (m_at != m_end)
            return std::nullopt;
        AlbumAnswer::Result result;
        if (counttotal && *counttotal == "0") {
            result.outcome = AlbumAnswer::Outcome::NoPictures;
            return result;
        }
        result.outcome = AlbumAnswer::Outcome::Pictures;
        m_spans = std::move(pictures);
        return result;
    }

    std::vector<AlbumRecords::Span> takeSpans() { return std::move(m_spans); }

private:
    void skipSpaces()
    {
        while (m_at != m_end && *m_at == ' ')
            ++m_at;
    }
    bool peek(char c) const { return m_at != m_end && *m_at == c; }
    bool take(char c)
    {
        skipSpaces();
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }
    // A text. The body holds no backslash, so no escape either: the text ends at the next quote.
    // Control characters stand in texts as they are, as the general reader keeps them.
    bool text(QByteArrayView* out)
    {
        if (!take('"'))
            return false;
        const auto* close = static_cast<const char*>(std::memchr(m_at, '"', size_t(m_end - m_at)));
        if (!close)
            return false;
        *out = QByteArrayView(m_at, close - m_at);
        m_at = close + 1;
        return true;
    }
    // The picture array: objects of texts (records) and texts (which add nothing).
    bool array(std::vector<AlbumRecords::Span>* records)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            skipSpaces();
            if (peek('"')) {
                QByteArrayView ignored;
                if (!text(&ignored))
                    return false;
            } else if (peek('{')) {
                const char* open = m_at;
                if (!record())
                    return false;
                records->push_back({open - m_begin, m_at - m_begin});
            } else {
                return false;
            }
        } while (take(','));
        return take(']');
    }
    bool record()
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            QByteArrayView key, value;
            if (!text(&key) || !take(':') || !text(&value))
                return false;
        } while (take(','));
        return take('}');
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    std::vector<AlbumRecords::Span> m_spans;
};

bool plainUtf8(const QByteArray& body)
{
    return QByteArrayView(body).isValidUtf8() && !body.startsWith("\xEF\xBB\xBF");
}

// A plain UTF-8 body without the removed characters. The bytes are cleaned where they stand: a body
// the caller handed over is never copied (a 10,000-picture answer is megabytes, and a fresh buffer of
// that size costs a page fault every 4 KB), and a body with nothing to remove comes back as it is.
QByteArray cleanedPlain(QByteArray body)
{
    const char* const begin = body.constData();
    const char* const end = begin + body.size();
    const qsizetype kept = std::find_if(begin, end, isRemoved) - begin;
    if (kept == body.size())
        return body;
    char* const data = body.data(); // copies only when the caller kept a copy of its own
    char* out = data + kept;
    for (const char* in = out; in != data + body.size(); ++in) {
        *out = *in;
        out += isRemoved(*in) ? 0 : 1;
    }
    body.truncate(out - data);
    return body;
}

// The body without the removed characters, as UTF-8; no value when it is not UTF-8. Valid UTF-8
// decodes without error and encodes back to the same bytes, and every removed character is ASCII, so
// cleaning the bytes gives what cleaning the text gives, without the text. A byte-order mark, which
// decoding drops, goes the long way.
std::optional<QByteArray> cleanedBytes(QByteArray body)
{
    if (plainUtf8(body))
        return cleanedPlain(std::move(body));
    bool utf8 = false;
    const QString text = AlbumAnswer::cleanBody(body, &utf8);
    if (!utf8)
        return std::nullopt;
    return text.toUtf8();
}

// The general reading of a cleaned body whose entries are already bounded.
AlbumAnswer::Result readBounded(const QByteArray& bounded)
{
    AlbumAnswer::Result result;
    const std::optional<QJsonObject> document = JsonText::object(bounded);
    if (!document)
        return result;
    const QJsonObject& answer = *document;
    // The member is a text; a number 0 says the same thing and is read the same way.
    if (JsonText::text(answer, QStringLiteral("counttotal")) == QStringLiteral("0")) {
        result.outcome = AlbumAnswer::Outcome::NoPictures;
        return result;
    }
    result.outcome = AlbumAnswer::Outcome::Pictures;
    // A "picture" that is not an array, and elements that are not objects, add nothing.
    const QJsonArray pictures = answer.value(QStringLiteral("picture")).toArray();
    QList<DetailedItem> records;
    for (const QJsonValue& picture : pictures) {
        if (picture.isObject())
            records.append(RecordJson::detailedItem(picture.toObject()));
    }
    result.records = AlbumRecords::fromList(std::move(records));
    return result;
}

} // namespace

QUrl AlbumAnswer::albumUrl(const QString& serverBase, const QString& albumid, bool jianti)
{
    QString base = serverBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString folder = jianti ? QStringLiteral("/jiekou/albums/") : QStringLiteral("/jiekou/album/");
    // Everything outside the unreserved characters is encoded: "/", "?", "#", "%" and ".." stay
    // inside the one segment.
    const QByteArray segment =
        QUrl::toPercentEncoding(QStringLiteral("a") + albumid + QStringLiteral(".html"));
    return QUrl(base + folder + QString::fromLatin1(segment), QUrl::StrictMode);
}

QString AlbumAnswer::cleanBody(const QByteArray& body, bool* ok)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (ok)
        *ok = !decoder.hasError();
    for (char c : kRemoved)
        text.remove(QChar(c));
    return text;
}

AlbumAnswer::Result AlbumAnswer::read(QByteArray body)
{
    // Both readings clean and bound the same bytes; the one-pass reading takes plain UTF-8 only.
    if (!plainUtf8(body))
        return readGeneral(body);
    std::optional<QByteArray> bounded = JsonEntryCap::apply(cleanedPlain(std::move(body)), kMaxPictures);
    if (!bounded)
        return Result();
    PlainAnswer plain(*bounded);
    if (std::optional<Result> result = plain.read()) {
        if (result->outcome == Outcome::Pictures)
            result->records = AlbumRecords::fromSpans(std::move(*bounded), plain.takeSpans());
        return *result;
    }
    return readBounded(*bounded);
}

AlbumAnswer::Result AlbumAnswer::readGeneral(const QByteArray& body)
{
    const std::optional<QByteArray> cleaned = cleanedBytes(body);
    if (!cleaned)
        return Result();
    const std::optional<QByteArray> bounded = JsonEntryCap::apply(*cleaned, kMaxPictures);
    if (!bounded)
        return Result();
    return readBounded(*bounded);
}
