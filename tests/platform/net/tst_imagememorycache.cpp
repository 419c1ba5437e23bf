// The decoded-image memory cache: its byte budget, least recently used first out, and images loaded
// ahead giving way before any image asked for in earnest.
#include "platform/net/ImageMemoryCache.h"

#include <QTest>

namespace {

// 10 x 10 pixels of 4 bytes: 400 bytes an image.
QImage image()
{
    QImage i(10, 10, QImage::Format_RGB32);
    i.fill(Qt::gray);
    return i;
}

constexpr qint64 kCost = 400;

QStringList held(const ImageMemoryCache& cache, const QStringList& keys)
{
    QStringList out;
    for (const QString& key : keys) {
        if (cache.contains(key))
            out << key;
    }
    return out;
}

} // namespace

class tst_ImageMemoryCache : public QObject
{
    Q_OBJECT

private slots:
    void leastRecentlyUsedGoesFirst();
    void aheadImagesGiveWayFirst();
    void earnestLookUpPromotes();
    void budgetEdges();
};

void tst_ImageMemoryCache::leastRecentlyUsedGoesFirst()
{
    ImageMemoryCache cache(3 * kCost);
    for (const char* key : {"a", "b", "c"})
        cache.insert(QString::fromLatin1(key), image(), false);
    QCOMPARE(cache.totalCost(), 3 * kCost);
    QVERIFY(cache.object(QStringLiteral("a"), false)); // a is now the most recent
    cache.insert(QStringLiteral("d"), image(), false);
    QCOMPARE(held(cache, {"a", "b", "c", "d"}), QStringList({"a", "c", "d"}));
    QCOMPARE(cache.totalCost(), 3 * kCost);
}

void tst_ImageMemoryCache::aheadImagesGiveWayFirst()
{
    ImageMemoryCache cache(3 * kCost);
    cache.insert(QStringLiteral("shown"), image(), false);
    cache.insert(QStringLiteral("next"), image(), false);
    // Any number of images loaded ahead keep the earnest ones; among themselves the oldest goes.
    for (int i = 0; i < 10; ++i)
        cache.insert(QStringLiteral("far%1").arg(i), image(), true);
    QCOMPARE(held(cache, {"shown", "next", "far8", "far9"}), QStringList({"shown", "next", "far9"}));
    // A look-up ahead changes nothing: far9 is still the first to go.
    QVERIFY(cache.object(QStringLiteral("far9"), true));
    cache.insert(QStringLiteral("other"), image(), false);
    QCOMPARE(held(cache, {"shown", "next", "far9", "other"}), QStringList({"shown", "next", "other"}));
    // With no ahead image left, earnest ones go least recently used first.
    cache.insert(QStringLiteral("last"), image(), false);
    QCOMPARE(held(cache, {"shown", "next", "other", "last"}), QStringList({"next", "other", "last"}));
}

void tst_ImageMemoryCache::earnestLookUpPromotes()
{
    ImageMemoryCache cache(3 * kCost);
    cache.insert(QStringLiteral("far"), image(), true);
    cache.insert(QStringLiteral("a"), image(), false);
    // The picture loaded ahead is looked at: from now on it counts as seen.
    QVERIFY(cache.object(QStringLiteral("far"), false));
    cache.insert(QStringLiteral("b"), image(), true);
    cache.insert(QStringLiteral("c"), image(), true);
    QCOMPARE(held(cache, {"far", "a", "b", "c"}), QStringList({"far", "a", "c"}));
    // Stored again by a load ahead, an earnest image stays earnest.
    cache.insert(QStringLiteral("a"), image(), true);
    cache.insert(QStringLiteral("d"), image(), true);
    QCOMPARE(held(cache, {"far", "a", "c", "d"}), QStringList({"far", "a", "d"}));
}

void tst_ImageMemoryCache::budgetEdges()
{
    ImageMemoryCache cache(2 * kCost);
    // Larger than the whole budget: not kept, and nothing else is pushed out for it.
    cache.insert(QStringLiteral("small"), image(), false);
    QImage big(20, 20, QImage::Format_RGB32);
    big.fill(Qt::red);
    cache.insert(QStringLiteral("big"), big, false);
    QVERIFY(!cache.contains(QStringLiteral("big")));
    QVERIFY(cache.contains(QStringLiteral("small")));
    // A null image is not kept; replacing a key costs it once.
    cache.insert(QStringLiteral("null"), QImage(), false);
    QVERIFY(!cache.contains(QStringLiteral("null")));
    cache.insert(QStringLiteral("small"), image(), true);
    QCOMPARE(cache.totalCost(), kCost);
    // A smaller budget trims at once; none at all empties the cache.
    cache.insert(QStringLiteral("second"), image(), false);
    cache.setMaxCost(kCost);
    QCOMPARE(held(cache, {"small", "second"}), QStringList({"second"}));
    cache.setMaxCost(-5);
    QCOMPARE(cache.maxCost(), 0);
    QCOMPARE(cache.totalCost(), 0);
    QVERIFY(!cache.object(QStringLiteral("second"), false));
    cache.setMaxCost(kCost);
    cache.insert(QStringLiteral("again"), image(), false);
    cache.clear();
    QCOMPARE(cache.totalCost(), 0);
    QVERIFY(!cache.contains(QStringLiteral("again")));
}

QTEST_GUILESS_MAIN(tst_ImageMemoryCache)
#include "tst_imagememorycache.moc"
