#pragma once

#include <QString>

// Numbers read the way the platform reads them from stored and received values.
class TextNumber
{
public:
    // The leading integer of a text: optional blanks, an optional sign, then digits ("3.8" is 3,
    // " -12px" is -12, "abc" is 0); saturates instead of overflowing.
    static qint64 leadingInteger(const QString& text);
    // A double as an integer, truncated towards zero; NaN is 0 and values outside the range saturate
    // (a plain conversion would be undefined behaviour there).
    static qint64 saturatedInteger(double value);
};
