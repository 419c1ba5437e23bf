#pragma once

#include <QByteArray>

// Follows the marker structure of a JPEG as its bytes arrive and records where the last complete scan
// ends, so a progressive JPEG can be shown scan by scan while it downloads: the scans received so far
// plus an end-of-image marker are a valid, coarser JPEG of their own.
class JpegScanParser
{
public:
    // Reads on from where the previous call stopped; `data` is the whole body so far (it only grows).
    void feed(const QByteArray& data);

    // A progressive (Huffman-coded) JPEG whose structure made sense so far.
    bool isUsableProgressive() const { return m_progressive && !m_unusable; }
    // Scans received completely so far.
    int completeScans() const { return m_complete; }
    // The complete scans so far, closed with an end-of-image marker.
    QByteArray completeScansImage(const QByteArray& data) const;

private:
    qsizetype m_pos = 0;
    bool m_started = false;
    bool m_inScan = false;
    bool m_progressive = false;
    bool m_unusable = false;
    bool m_ended = false;
    int m_complete = 0;
    qsizetype m_lastScanEnd = 0;
};
