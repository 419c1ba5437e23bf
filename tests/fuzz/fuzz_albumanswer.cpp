// The album answer: the fast reader (one pass over an answer of texts, records read when asked for)
// must agree with the general JSON reader on every input, outcome and records alike.

#include "FuzzSupport.h"

#include "viewer/AlbumAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    const AlbumAnswer::Result fast = AlbumAnswer::read(body);
    const AlbumAnswer::Result general = AlbumAnswer::readGeneral(body);
    if (fast.outcome != general.outcome)
        FuzzSupport::fail("the two album readers give different outcomes");
    if (fast.records.size() != general.records.size())
        FuzzSupport::fail("the two album readers give different record counts");
    for (qsizetype i = 0; i < fast.records.size(); ++i) {
        if (!(fast.records.at(i) == general.records.at(i)))
            FuzzSupport::fail("the two album readers give different records");
    }
    // The fast reader takes a body that passes the UTF-8 check as one the decoder reads without error.
    bool ok = false;
    AlbumAnswer::cleanBody(body, &ok);
    if (QByteArrayView(body).isValidUtf8() && !ok)
        FuzzSupport::fail("a body that passes the UTF-8 check does not decode");
    return 0;
}
