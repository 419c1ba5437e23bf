// The JPEG scan reader of progressive display: the body fed as it arrives in pieces must give what the
// whole body fed at once gives, the scan count never goes down, and the image of the complete scans is
// a prefix of the body closed with an end-of-image marker.

#include "FuzzSupport.h"

#include "platform/net/JpegScanParser.h"

namespace {

struct State
{
    bool usable = false;
    int scans = 0;
    QByteArray image;
    friend bool operator==(const State&, const State&) = default;
};

State stateOf(const JpegScanParser& parser, const QByteArray& body)
{
    return State{parser.isUsableProgressive(), parser.completeScans(), parser.completeScansImage(body)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    JpegScanParser whole;
    whole.feed(body);
    const State expected = stateOf(whole, body);
    if (!expected.image.endsWith(QByteArray("\xFF\xD9", 2)) ||
        !body.startsWith(expected.image.first(expected.image.size() - 2)))
        FuzzSupport::fail("the image of the complete scans is not a prefix of the body closed with an end");

    // Pieces of a size that changes with the body, from one byte up, as a network delivers them.
    JpegScanParser pieces;
    QByteArray received;
    qsizetype step = 1 + qsizetype(size % 7);
    int scans = 0;
    for (qsizetype at = 0; at < body.size(); at += step, step = step * 3 % 61 + 1) {
        received = body.first(qMin(body.size(), at + step));
        pieces.feed(received);
        if (pieces.completeScans() < scans)
            FuzzSupport::fail("the count of complete scans went down");
        scans = pieces.completeScans();
    }
    if (!body.isEmpty() && !(stateOf(pieces, body) == expected))
        FuzzSupport::fail("the body fed in pieces reads differently from the whole body");
    return 0;
}
