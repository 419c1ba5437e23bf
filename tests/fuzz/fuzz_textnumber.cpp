// Text numbers: the leading integer of a text, checked against a plain reading of the same rule in
// wide arithmetic, and a double saturated to an integer.

#include "FuzzSupport.h"

#include "platform/core/TextNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The same rule read another way: the digits as a text, compared with the bounds' digits.
qint64 referenceLeadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    QByteArray digits;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        if (!digits.isEmpty() || text.at(i) != u'0')
            digits.append(char(text.at(i).unicode()));
    }
    const QByteArray bound =
        negative ? QByteArrayLiteral("9223372036854775808") : QByteArrayLiteral("9223372036854775807");
    if (digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    const quint64 magnitude = digits.isEmpty() ? 0 : std::strtoull(digits.constData(), nullptr, 10);
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

void checkText(const QString& text)
{
    if (TextNumber::leadingInteger(text) != referenceLeadingInteger(text))
        FuzzSupport::fail("leadingInteger differs from the plain reading");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    checkText(QString::fromUtf8(bytes));
    checkText(QString::fromLatin1(bytes));

    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        const qint64 result = TextNumber::saturatedInteger(value);
        qint64 expected = 0;
        if (std::isnan(value))
            expected = 0;
        else if (value >= 0x1p63)
            expected = std::numeric_limits<qint64>::max();
        else if (value < -0x1p63)
            expected = std::numeric_limits<qint64>::min();
        else
            expected = qint64(std::trunc(value));
        if (result != expected)
            FuzzSupport::fail("saturatedInteger differs from truncation with saturation");
    }
    return 0;
}
