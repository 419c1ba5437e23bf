#pragma once

#include <QByteArray>

// Measures how deeply the arrays and dictionaries of a property-list file nest, without parsing it
// into nodes: the plist library recurses once per level and overflows the stack on a tampered file
// of a hundred thousand nested arrays. Reads the binary format's object table and the XML format's
// tags; stops as soon as the bound is crossed, so a hostile file costs no more than a sane one.
class PropertyListNesting
{
public:
    // True when no array or dictionary in `bytes` lies deeper than `maxDepth` levels (the root is level
    // 1). Structure it cannot follow is left for the parser to refuse, except a binary object graph
    // whose walk grows past any sane file (shared or looping references), which is refused here.
    static bool isWithin(const QByteArray& bytes, int maxDepth);

private:
    static bool binaryIsWithin(const QByteArray& bytes, int maxDepth);
    static bool xmlIsWithin(const QByteArray& bytes, int maxDepth);
};
