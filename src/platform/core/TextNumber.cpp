/*
 * Turns doubles and texts into 64-bit integers, clamping at the type's limits instead of
 * overflowing.
 */
#include "platform/core/TextNumber.h"

#include <cmath>
#include <limits>

qint64 TextNumber::saturatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // Converting a double outside the integer range is undefined behaviour: saturate first.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

qint64 TextNumber::leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    // A minus sign allows one more unit of magnitude, so 9223372036854775808 fits, but only as the
    // minimum.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const quint64 digit = quint64(text.at(i).unicode() - u'0');
        // Tested before multiplying, so magnitude * 10 + digit never passes limit; on overflow the
        // magnitude clamps to limit and the remaining digits are ignored.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // A magnitude of limit cannot be negated as a qint64, so "-99999999999999999999" returns the
    // minimum directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}
