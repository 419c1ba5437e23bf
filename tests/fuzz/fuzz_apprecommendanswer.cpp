// The recommendations answer.

#include "FuzzSupport.h"

#include "more/AppRecommendAnswer.h"

// The same body must give BadStatus under status 500 and must never give it under 200. An answer
// whose outcome is Nothing must carry no applications.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    if (AppRecommendAnswer::parse(500, body).outcome != AppRecommendAnswer::Outcome::BadStatus)
        FuzzSupport::fail("an answer of status 500 was not a data fault");
    const AppRecommendAnswer answer = AppRecommendAnswer::parse(200, body);
    if (answer.outcome == AppRecommendAnswer::Outcome::BadStatus)
        FuzzSupport::fail("an answer of status 200 was a data fault");
    if (answer.outcome == AppRecommendAnswer::Outcome::Nothing && !answer.apps.isEmpty())
        FuzzSupport::fail("an answer that adds nothing brought applications");
    return 0;
}
