#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

// Decoded images kept in memory up to a budget of bytes, least recently used first out. Images loaded
// ahead of being looked at (the far pages of an album) are kept in a tier of their own that gives way
// before any image a view asked for in earnest: loading a hundred pictures ahead never pushes out the
// one on screen. Looking an image up in earnest moves it to the earnest tier. UI thread only.
class ImageMemoryCache
{
public:
    explicit ImageMemoryCache(qint64 maxCost);

    // The image under `key`, or null when it is not held. An earnest look-up (`ahead` false) makes the
    // image the most recently used of the earnest tier; a look-up ahead changes nothing.
    const QImage* object(const QString& key, bool ahead);
    // Keeps `image` under `key` (replacing what was there), costed in its bytes, then gives up least
    // recently used images, the ahead tier first, until the total is within the budget. An image
    // larger than the whole budget is not kept. An image already held in earnest stays earnest.
    void insert(const QString& key, const QImage& image, bool ahead);
    // Gives up the image under `key`, when there is one.
    void remove(const QString& key);
    void clear();

    qint64 maxCost() const { return m_maxCost; }
    void setMaxCost(qint64 bytes);
    qint64 totalCost() const { return m_totalCost; }
    bool contains(const QString& key) const { return m_index.contains(key); }

private:
    struct Entry
    {
        QString key;
        QImage image;
        qint64 cost = 0;
    };
    using Tier = std::list<Entry>; // most recently used at the front
    struct Place
    {
        bool ahead = false;
        Tier::iterator at;
    };

    Tier& tier(bool ahead) { return ahead ? m_ahead : m_earnest; }
    void trim();

    qint64 m_maxCost = 0;
    qint64 m_totalCost = 0;
    Tier m_earnest;
    Tier m_ahead;
    QHash<QString, Place> m_index;
};
