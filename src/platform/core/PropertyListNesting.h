#pragma once

#include <QByteArray>

// Judges a property-list file before the plist library parses it, walking exactly what the library
// would walk: the library recurses once per level (and overflows the stack on a tampered file of a
// hundred thousand nested arrays), follows dictionary keys as well as values, takes sizes written in
// any width, and asserts on a key holding U+0000. The binary format's object graph and the XML
// format's tags are followed as the library follows them; whatever this check cannot follow the same
// way is refused, never left for the library. A hostile file costs no more than a sane one.
class PropertyListNesting
{
public:
    // True when the library can take `bytes` safely: no array or dictionary lies deeper than
    // `maxDepth` levels (the root is level 1), no key or text holds U+0000, and nothing in the file
    // is of a shape this check does not know. False says "damaged".
    static bool isWithin(const QByteArray& bytes, int maxDepth);

private:
    static bool binaryIsWithin(const QByteArray& bytes, int maxDepth);
    static bool xmlIsWithin(const QByteArray& bytes, int maxDepth);
};
