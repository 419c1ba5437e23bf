// The JSON helpers every answer reader goes through: the body as an object, each member read in every
// way a reader reads one, and the records filled from the object.

#include "FuzzSupport.h"

#include "data/JsonText.h"
#include "data/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

namespace {

void readMembers(const QJsonObject& object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        const std::optional<QString> text = JsonText::text(object, key);
        if (text != JsonText::text(it.value()))
            FuzzSupport::fail("a member reads differently by key and by value");
        const std::optional<QString> string = JsonText::string(object, key);
        if (string && !it.value().isString())
            FuzzSupport::fail("a member that is no text was read as one");
        JsonText::integer(object, key);
        const QString formatted = JsonText::formatText(object, key);
        if (text && (it.value().isString() || it.value().isDouble()) && formatted != *text)
            FuzzSupport::fail("a text or number formats differently from its text");
        JsonText::text(it.value().toVariant());
    }
    RecordJson::tujiItem(object);
    RecordJson::detailedItem(object);
    RecordJson::adeItem(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    const std::optional<QJsonObject> object = JsonText::object(body);
    if (!object)
        return 0;
    readMembers(*object);
    // Objects one level down are read the same way, as the list, album and ads readers do.
    for (const QJsonValue& value : *object) {
        if (value.isObject())
            readMembers(value.toObject());
        for (const QJsonValue& element : value.toArray()) {
            if (element.isObject())
                readMembers(element.toObject());
        }
    }
    return 0;
}
