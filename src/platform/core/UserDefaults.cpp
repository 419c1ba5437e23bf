#include "platform/core/UserDefaults.h"

#include "platform/core/LocalFile.h"
#include "platform/core/TextNumber.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

// The native settings format on Linux is text and gives a boolean back as "true", which can no longer
// be told from a stored text. The defaults keep every value with its type in a binary file of their
// own: a header, then a Qt data stream of key and value pairs.
constexpr quint32 kMagic = 0x4c564446; // "LVDF"
constexpr quint32 kFormatVersion = 1;
// The defaults hold a handful of small values; a file past this is not ours.
constexpr qint64 kMaxFileSize = 1024 * 1024;
// Lists may nest this deep and no deeper: the file is checked before a value is built.
constexpr int kMaxListDepth = 8;

// The value types the application stores; nothing else is ever built from the file.
bool isStoredType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QVariantList:
        return true;
    default:
        return false;
    }
}

// A value the file may hold, of the types the application stores (booleans, integers, reals, texts,
// dates) and lists of them; false for any other type, too deep a list, or a count past the bytes left.
bool readValue(QDataStream& in, int depth, QVariant* out)
{
    quint32 typeId = 0;
    qint8 isNull = 0;
    in >> typeId >> isNull;
    if (in.status() != QDataStream::Ok || !isStoredType(int(typeId)))
        return false;
    switch (typeId) {
    case QMetaType::Bool: {
        bool value = false;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::Int: {
        qint32 value = 0;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::UInt: {
        quint32 value = 0;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::LongLong: {
        qint64 value = 0;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::ULongLong: {
        quint64 value = 0;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::Double: {
        double value = 0;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::QString: {
        // The stream reads a text in bounded steps and stops at the end of the data.
        QString value;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::QDate: {
        QDate value;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::QDateTime: {
        QDateTime value;
        in >> value;
        *out = value;
        break;
    }
    case QMetaType::QVariantList: {
        if (depth >= kMaxListDepth)
            return false;
        quint32 count = 0;
        in >> count;
        // Each entry takes at least its type and null flag.
        const qint64 left = in.device()->bytesAvailable();
        if (in.status() != QDataStream::Ok || qint64(count) * 5 > left)
            return false;
        QVariantList list;
        list.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            QVariant item;
            if (!readValue(in, depth + 1, &item))
                return false;
            list.append(item);
        }
        *out = list;
        break;
    }
    default:
        return false;
    }
    return in.status() == QDataStream::Ok;
}

// The defaults in `bytes`; false when the file is not one of ours or is damaged.
bool readDefaults(const QByteArray& bytes, QVariantMap* map)
{
    if (bytes.isEmpty())
        return true;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    // Each entry takes at least a key's length and a value's type and null flag.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion ||
        qint64(count) * 9 > in.device()->bytesAvailable())
        return false;
    QVariantMap values;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        in >> key;
        QVariant value;
        if (in.status() != QDataStream::Ok || !readValue(in, 0, &value))
            return false;
        values.insert(key, value);
    }
    if (!in.atEnd())
        return false;
    *map = values;
    return true;
}

QByteArray writeDefaults(const QVariantMap& map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kFormatVersion << map;
    return bytes;
}

// A value the file can hold and give back: one of the stored types, lists of them not too deep.
bool isStorable(const QVariant& value, int depth)
{
    if (!isStoredType(value.typeId()))
        return false;
    if (value.typeId() != QMetaType::QVariantList)
        return true;
    if (depth >= kMaxListDepth)
        return false;
    const QVariantList list = value.toList();
    for (const QVariant& item : list) {
        if (!isStorable(item, depth + 1))
            return false;
    }
    return true;
}

QString& storePathOverride()
{
    static QString path;
    return path;
}

// A text read as a boolean: after blanks, a sign and leading zeros, "Y", "y", "T", "t" or a digit 1-9.
bool leadingBoolean(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isRealType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

} // namespace

UserDefaults::UserDefaults()
{
    open();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::open()
{
    m_path = storePathOverride();
    if (m_path.isEmpty()) {
        // Where the user's own settings live: the platform's configuration folder.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        m_path = folder + QStringLiteral("/Lumivista/Lumivista.defaults");
    }
    m_values.clear();
    m_writable = true;
    const LocalFile::Read file = LocalFile::read(m_path, kMaxFileSize);
    if (file.status == LocalFile::Status::Missing)
        return;
    // A damaged file reads as empty, and the next write replaces it; a path that is not a regular
    // file (a FIFO, a device, a folder) is never read nor written.
    if (file.status == LocalFile::Status::NotRegular)
        m_writable = false;
    if (!file.ok() || !readDefaults(file.bytes, &m_values))
        m_values.clear();
}

UserDefaults* UserDefaults::standardUserDefaults()
{
    // Never destroyed: callers may keep the pointer for the whole process.
    static UserDefaults* defaults = new UserDefaults;
    return defaults;
}

void UserDefaults::setStorePath(const QString& path)
{
    storePathOverride() = path;
    standardUserDefaults()->open();
}

QString UserDefaults::storePath()
{
    return storePathOverride();
}

std::optional<QVariant> UserDefaults::objectForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool UserDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const std::optional<QVariant> value = objectForKey(key);
    if (!value)
        return 0;
    const int type = value->typeId();
    if (type == QMetaType::Bool)
        return value->toBool() ? 1 : 0;
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return qint64(qMin<quint64>(value->toULongLong(), quint64(std::numeric_limits<qint64>::max())));
    if (isIntegerType(type))
        return value->toLongLong();
    if (isRealType(type))
        return TextNumber::saturatedInteger(value->toDouble());
    if (type == QMetaType::QString)
        return TextNumber::leadingInteger(value->toString());
    return 0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const std::optional<QVariant> value = objectForKey(key);
    if (!value)
        return false;
    const int type = value->typeId();
    if (type == QMetaType::Bool)
        return value->toBool();
    if (isIntegerType(type))
        return value->toLongLong() != 0;
    if (isRealType(type))
        return value->toDouble() != 0.0;
    if (type == QMetaType::QString)
        return leadingBoolean(value->toString());
    return false;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const std::optional<QVariant> value = objectForKey(key);
    if (!value)
        return std::nullopt;
    const int type = value->typeId();
    if (type == QMetaType::QString)
        return value->toString();
    if (type == QMetaType::Bool)
        return value->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return QString::number(value->toULongLong());
    if (isIntegerType(type))
        return QString::number(value->toLongLong());
    if (isRealType(type))
        return QString::number(value->toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

void UserDefaults::setIntegerForKey(qint64 value, const QString& key)
{
    m_values.insert(key, qint64(value));
    synchronize();
}

void UserDefaults::setBoolForKey(bool value, const QString& key)
{
    m_values.insert(key, value);
    synchronize();
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!value.isValid() || value.isNull())
        m_values.remove(key);
    else if (isStorable(value, 0))
        m_values.insert(key, value);
    else
        return;
    synchronize();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    m_values.remove(key);
    synchronize();
}

bool UserDefaults::synchronize()
{
    if (!m_writable)
        return false;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    return LocalFile::writeAtomically(m_path, writeDefaults(m_values));
}
