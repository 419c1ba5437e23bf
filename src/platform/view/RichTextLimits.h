#pragma once

#include <QString>

// Measures HTML before it reaches the rich-text engine, whose layout time grows steeply with nesting
// (each level of nested tables multiplies it), with the number of elements (long lists and tables),
// with the length of the text, and with the square of the length of a word that has no place to break.
// Markup past these bounds is not laid out as HTML: the view shows its text instead, without tags, cut
// to a length and with words broken to a length that lay out in a few milliseconds. The bounds keep a
// caption's layout well under a tenth of a second on a slow machine.
class RichTextLimits
{
public:
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxTableDepth = 3;
    static constexpr int kMaxElements = 100;
    static constexpr qsizetype kMaxTextLength = 4000;
    // Characters in a row with no white space between them (ideographs break anywhere and end a word).
    static constexpr qsizetype kMaxWordLength = 1000;
    // Markup too: attributes are not text, but they are parsed and kept all the same.
    static constexpr qsizetype kMaxHtmlLength = 100000;

    // True when `html` stays within every bound. Stops scanning at the first bound crossed.
    static bool fits(const QString& html);

    // The text of `html` as the engine shows it, without its tags and comments and without the text
    // of scripts, style sheets and titles: line breaks for breaking elements, each run of the markup's
    // white space one blank, the common character references decoded, cut to kMaxTextLength
    // characters, a line break after every kMaxWordLength characters of one word.
    static QString plainText(const QString& html);
};
