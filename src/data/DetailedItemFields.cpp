/*
 * Finds a field by member name, scanning the 13-entry table in order; an unknown name gives null.
 */
#include "data/DetailedItemFields.h"

const DetailedItemFields::Field* DetailedItemFields::byName(QByteArrayView name)
{
    for (const Field& field : all) {
        if (QByteArrayView(field.name.data(), field.name.size()) == name)
            return &field;
    }
    return nullptr;
}
