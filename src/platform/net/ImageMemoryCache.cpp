/*
 * Keeps images in two recency-ordered lists, an earnest tier and an ahead tier. A hash maps each
 * key to its tier and list position, so look-up, promotion and removal need no search. insert
 * drops any old entry before adding the new one, and trim evicts from the back of the ahead list
 * until it is empty, then from the earnest list.
 */
#include "platform/net/ImageMemoryCache.h"

#include <algorithm>

ImageMemoryCache::ImageMemoryCache(qint64 maxCost) : m_maxCost(std::max<qint64>(0, maxCost)) {}

const QImage* ImageMemoryCache::object(const QString& key, bool ahead)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    if (!ahead) {
        Tier& from = tier(it->ahead);
        // splice moves the node without copying the image and keeps the iterator valid, so only
        // the tier flag and position in the index need updating.
        m_earnest.splice(m_earnest.begin(), from, it->at);
        it->ahead = false;
        it->at = m_earnest.begin();
    }
    return &it->at->image;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image, bool ahead)
{
    const qint64 cost = image.sizeInBytes();
    // This must be read before remove erases the index entry: an earnest image replaced by one
    // loaded ahead stays earnest.
    if (const auto it = m_index.constFind(key); it != m_index.constEnd() && !it->ahead)
        ahead = false;
    remove(key);
    // The old entry is already gone here, so a null or oversized image leaves the key absent
    // rather than stale.
    if (image.isNull() || cost > m_maxCost)
        return;
    Tier& into = tier(ahead);
    into.push_front({key, image, cost});
    m_index.insert(key, {ahead, into.begin()});
    m_totalCost += cost;
    trim();
}

void ImageMemoryCache::clear()
{
    m_earnest.clear();
    m_ahead.clear();
    m_index.clear();
    m_totalCost = 0;
}

void ImageMemoryCache::setMaxCost(qint64 bytes)
{
    m_maxCost = std::max<qint64>(0, bytes);
    trim();
}

void ImageMemoryCache::remove(const QString& key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    m_totalCost -= it->at->cost;
    tier(it->ahead).erase(it->at);
    m_index.erase(it);
}

void ImageMemoryCache::trim()
{
    while (m_totalCost > m_maxCost) {
        Tier& from = m_ahead.empty() ? m_earnest : m_ahead;
        if (from.empty())
            break;
        remove(from.back().key);
    }
}
