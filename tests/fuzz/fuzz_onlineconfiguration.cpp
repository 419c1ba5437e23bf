// The online configuration: its values and the picture-source line made from it.

#include "FuzzSupport.h"

#include "data/JsonText.h"
#include "home/OnlineConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    const std::optional<OnlineConfiguration::Values> values = OnlineConfiguration::read(body);
    if (values.has_value() != JsonText::object(body).has_value())
        FuzzSupport::fail("the configuration was read although the body is no object, or the reverse");
    return 0;
}
