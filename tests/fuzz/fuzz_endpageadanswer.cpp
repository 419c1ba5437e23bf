// The end-page advertisement answer.

#include "FuzzSupport.h"

#include "home/EndPageAdAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The result is discarded, so the input fails only if reading crashes or aborts.
    EndPageAdAnswer::read(FuzzSupport::bytes(data, size));
    return 0;
}
