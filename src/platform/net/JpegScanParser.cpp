/*
 * Walks the JPEG marker structure over a body that grows between calls, resuming at m_pos. A pass
 * stops wherever the next marker or its length has not fully arrived, and the next feed picks up
 * there. Inside a scan it steps byte by byte until a marker that is not a restart. That marker
 * counts a complete scan and records its offset for completeScansImage.
 */
#include "platform/net/JpegScanParser.h"

// Inside a scan, 0xFF is only ever followed by 0x00 (stuffing) or a restart marker, so the next other
// marker ends it; markers inside header segments (an embedded thumbnail) are skipped by length.
void JpegScanParser::feed(const QByteArray& data)
{
    if (m_unusable || m_ended)
        return;
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (!m_started) {
        if (n < 2)
            return;
        // 0xFF 0xD8 is the JPEG start-of-image marker; anything else marks the data unusable for
        // good, and later feeds return at once.
        if (b[0] != 0xFF || b[1] != 0xD8) {
            m_unusable = true;
            return;
        }
        m_started = true;
        m_pos = 2;
    }
    for (;;) {
        if (m_inScan) {
            while (m_pos + 1 < n) {
                if (b[m_pos] != 0xFF) {
                    ++m_pos;
                    continue;
                }
                const uchar next = b[m_pos + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    m_pos += 2;
                else if (next == 0xFF)
                    ++m_pos;
                else
                    break;
            }
            // The marker that ends the scan has not fully arrived yet, so m_inScan stays set and
            // the next feed resumes the search from this byte.
            if (m_pos + 1 >= n)
                return;
            m_inScan = false;
            ++m_complete;
            m_lastScanEnd = m_pos;
        }
        if (m_pos + 1 >= n)
            return;
        if (b[m_pos] != 0xFF) {
            m_unusable = true;
            return;
        }
        const uchar marker = b[m_pos + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++m_pos;
            continue;
        }
        if (marker == 0xD9) {
            m_ended = true;
            return;
        }
        // These markers carry no length field and take two bytes only.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            m_pos += 2;
            continue;
        }
        // Both length bytes are needed first. The length counts itself but not the marker, so
        // m_pos + 2 + length lands on the next marker, possibly beyond the data so far, which the
        // bounds checks then wait for.
        if (m_pos + 3 >= n)
            return;
        const int length = (int(b[m_pos + 2]) << 8) | int(b[m_pos + 3]);
        if (length < 2) {
            m_unusable = true;
            return;
        }
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame)
            m_progressive = marker == 0xC2; // progressive, Huffman-coded
        if (marker == 0xDA)
            m_inScan = true;
        m_pos += 2 + length;
    }
}

QByteArray JpegScanParser::completeScansImage(const QByteArray& data) const
{
    // Anything after the last complete scan, such as a partial scan, is cut off. Before any scan
    // completes m_lastScanEnd is 0 and only the end marker is returned.
    return data.left(m_lastScanEnd) + QByteArray("\xFF\xD9", 2);
}
