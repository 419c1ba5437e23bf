// The settings property list: the file read as the application reads it (size and nesting checks,
// then the plist library), and a dictionary that was read written back and read again unchanged.

#include "FuzzSupport.h"

#include "platform/core/PropertyList.h"

#include <QFile>
#include <QVariant>

#include <cmath>

namespace {

// Declared ahead of sameMap because sameMap and sameValue call each other for nested dictionaries
// and lists.
bool sameValue(const QVariant& a, const QVariant& b);

// Walks both maps in step; QVariantMap iterates in key order, so once the sizes match, equal maps
// pair equal keys at each step. For example, {a:1,b:2} against {a:1,c:2} fails at the second pair
// on the key.
bool sameMap(const QVariantMap& a, const QVariantMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(), jt = b.constBegin(); it != a.constEnd(); ++it, ++jt) {
        if (it.key() != jt.key() || !sameValue(it.value(), jt.value()))
            return false;
    }
    return true;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // The type ids must match first, so an integer 1 and a double 1.0 count as different values.
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN never compares equal to itself, so two NaNs are taken as the same value; any other
        // pair of doubles uses plain ==.
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap:
        return sameMap(a.toMap(), b.toMap());
    // Every other type, texts, dates and byte arrays among them, falls back to QVariant's own
    // equality.
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::freshPath(QStringLiteral(".plist"));
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    bool ok = false;
    const QVariantMap map = PropertyList::readDictionary(path, &ok);
    QFile::remove(path);
    if (!ok) {
        // A refused file must give an empty map, so a caller that ignores the flag still gets no
        // values from it.
        if (!map.isEmpty())
            FuzzSupport::fail("a refused file gave values");
        return 0;
    }
    // The copy gets a fresh path of its own, so it never meets the input file or an earlier copy.
    const QString copy = FuzzSupport::freshPath(QStringLiteral(".plist"));
    if (!PropertyList::writeDictionary(copy, map))
        FuzzSupport::fail("a dictionary that was read cannot be written");
    bool readBack = false;
    const QVariantMap again = PropertyList::readDictionary(copy, &readBack);
    QFile::remove(copy);
    if (!readBack || !sameMap(map, again))
        FuzzSupport::fail("a dictionary written and read back is not the same");
    return 0;
}
