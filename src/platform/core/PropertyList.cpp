/*
 * Reads and writes property-list dictionaries through the plist library. readDictionary loads the
 * file through LocalFile with a size cap and has PropertyListNesting check its nesting before the
 * library parses it, then turns the node tree into Qt values with toVariant and dictionaryToMap.
 * writeDictionary first checks with isWritable that every key and text survives UTF-8 exactly,
 * builds nodes with fromVariant and mapToDictionary, turns them into XML and saves that with
 * LocalFile::writeAtomically. Both directions count depth from the root at 0 and drop values past
 * kMaxDepth.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/LocalFile.h"
#include "platform/core/PropertyListNesting.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {

// The settings files are tiny; anything much larger is not ours and is not worth parsing.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Deeper nesting is refused before parsing: the plist library recurses once per level. Also guards
// our own recursion.
constexpr int kMaxDepth = 64;

// Frees a whole node tree when its owning PlistPtr goes out of scope; this covers both the parsed
// root and the built dictionary.
struct PlistDeleter
{
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Releases with std::free the dictionary iterator and each key string the library hands back.
struct FreeDeleter
{
    void operator()(void* memory) const { std::free(memory); }
};

struct XmlDeleter
{
    void operator()(char* xml) const { plist_to_xml_free(xml); }
};

bool toVariant(plist_t node, int depth, QVariant* out);

QVariantMap dictionaryToMap(plist_t dict, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (!iter)
        return map;
    std::unique_ptr<void, FreeDeleter> iterOwner(iter);
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        // Each key is owned as soon as it is handed back, so it is freed even on the final step,
        // where a null value marks the end.
        plist_dict_next_item(dict, iter, &rawKey, &value);
        std::unique_ptr<char, FreeDeleter> key(rawKey);
        if (!value)
            break;
        QVariant converted;
        // Entries without a key, or whose value cannot be converted (dates, too deep), are skipped
        // rather than failing the whole map.
        if (key && toVariant(value, depth + 1, &converted))
            map.insert(QString::fromUtf8(key.get()), converted);
    }
    return map;
}

bool toVariant(plist_t node, int depth, QVariant* out)
{
    // The root dictionary is depth 0 and its values are depth 1, so anything below level 64 is
    // dropped.
    if (depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        // The stored length is used rather than a terminator scan.
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return false;
        *out = QString::fromUtf8(text, qsizetype(length));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        *out = value != 0;
        return true;
    }
    case PLIST_UINT: {
        // Stored as 64 bits; negative integers come back in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        *out = qint64(value);
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        *out = value;
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        *out = data ? QByteArray(data, qsizetype(length)) : QByteArray();
        return true;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            QVariant item;
            // Items that cannot be converted are dropped, so later ones shift down: [1, date, 2]
            // reads as [1, 2].
            if (toVariant(plist_array_get_item(node, i), depth + 1, &item))
                list.append(item);
        }
        *out = list;
        return true;
    }
    case PLIST_DICT:
        *out = dictionaryToMap(node, depth);
        return true;
    default:
        return false;
    }
}

// A text the XML form can hold exactly: no U+0000 (the library takes texts as C strings and would
// cut it there) and nothing that UTF-8 cannot carry (a lone surrogate would come back changed).
bool writesExactly(const QString& text)
{
    return !text.contains(QChar(0)) && QString::fromUtf8(text.toUtf8()) == text;
}

// True when every key and text in `value` is written as it stands.
bool isWritable(const QVariant& value, int depth)
{
    if (depth > kMaxDepth)
        return true; // left out by fromVariant, like other unwritable kinds
    switch (value.typeId()) {
    case QMetaType::QString:
        return writesExactly(value.toString());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            if (!isWritable(item, depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys are checked too, because they go to the library as UTF-8 C strings as well.
            if (!writesExactly(it.key()) || !isWritable(it.value(), depth + 1))
                return false;
        }
        return true;
    }
    default:
        // Numbers and data carry no text, and other kinds are left out by fromVariant, so none of
        // them blocks a save.
        return true;
    }
}

plist_t fromVariant(const QVariant& value, int depth);

plist_t mapToDictionary(const QVariantMap& map, int depth)
{
    plist_t dict = plist_new_dict();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (plist_t item = fromVariant(it.value(), depth + 1))
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item); // takes ownership of item
    }
    return dict;
}

plist_t fromVariant(const QVariant& value, int depth)
{
    // Nothing is built beyond the limit; callers skip a null node, so the value is silently left
    // out.
    if (depth > kMaxDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Every integer kind goes through toLongLong cast to 64 unsigned bits: -1 becomes
        // 0xFFFFFFFFFFFFFFFF, which toVariant turns back into -1.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            if (plist_t node = fromVariant(item, depth + 1))
                plist_array_append_item(array, node); // takes ownership of node
        }
        return array;
    }
    case QMetaType::QVariantMap:
        return mapToDictionary(value.toMap(), depth);
    default:
        // Dates, nulls and other types give no node and are left out by the caller.
        return nullptr;
    }
}

} // namespace

QVariantMap PropertyList::readDictionary(const QString& path, bool* ok)
{
    // Cleared first so that every early return reports failure.
    if (ok)
        *ok = false;
    const LocalFile::Read file = LocalFile::read(path, kMaxFileSize);
    // An empty file counts as unreadable, not as an empty dictionary.
    if (!file.ok() || file.bytes.isEmpty())
        return {};
    const QByteArray& bytes = file.bytes;

    // The library only ever sees a file it can take safely.
    if (!PropertyListNesting::isWithin(bytes, kMaxDepth))
        return {};
    plist_t raw = nullptr;
    // The file is capped at 16 MiB, so the size fits the uint32_t the library takes.
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &raw);
    const PlistPtr root(raw);
    // A root that is an array or a text is refused: only a dictionary root counts as success.
    if (!root || plist_get_node_type(raw) != PLIST_DICT)
        return {};
    QVariantMap map = dictionaryToMap(raw, 0);
    if (ok)
        *ok = true;
    return map;
}

bool PropertyList::writeDictionary(const QString& path, const QVariantMap& dictionary)
{
    // Checked before anything is built, so a refused dictionary leaves the file on disk untouched.
    if (!isWritable(dictionary, 0))
        return false;
    const PlistPtr root(mapToDictionary(dictionary, 0));
    char* rawXml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &rawXml, &length);
    const std::unique_ptr<char, XmlDeleter> xml(rawXml);
    // A failed conversion leaves the XML null or of length zero, and either one counts as failure.
    if (!xml || length == 0)
        return false;

    // The bytes are copied into the QByteArray before xml frees the library's buffer at the end of
    // scope.
    return LocalFile::writeAtomically(path, QByteArray(xml.get(), qsizetype(length)));
}
