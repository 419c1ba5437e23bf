#include "platform/core/UserDefaults.h"

#include "platform/core/TextNumber.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {

// The native settings format on Linux is text and gives a boolean back as "true", which can no longer
// be told from a stored text. The defaults keep every value with its type in a binary file of their own.
constexpr quint32 kMagic = 0x4c564446; // "LVDF"
constexpr quint32 kFormatVersion = 1;

bool readDefaults(QIODevice& device, QSettings::SettingsMap& map)
{
    if (device.size() == 0)
        return true;
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion)
        return false;
    QSettings::SettingsMap values;
    in >> values;
    if (in.status() != QDataStream::Ok)
        return false;
    map = values;
    return true;
}

bool writeDefaults(QIODevice& device, const QSettings::SettingsMap& map)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kFormatVersion << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format defaultsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("defaults"), readDefaults, writeDefaults, Qt::CaseSensitive);
    return format;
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
    if (m_settings)
        m_settings->sync();
    const QString path = storePathOverride();
    if (path.isEmpty()) {
        m_settings = std::make_unique<QSettings>(defaultsFormat(), QSettings::UserScope,
                                                 QStringLiteral("Lumivista"), QStringLiteral("Lumivista"));
    } else {
        m_settings = std::make_unique<QSettings>(path, defaultsFormat());
    }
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
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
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
    m_settings->setValue(key, value);
    synchronize();
}

void UserDefaults::setBoolForKey(bool value, const QString& key)
{
    m_settings->setValue(key, value);
    synchronize();
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!value.isValid() || value.isNull())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
    synchronize();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    m_settings->remove(key);
    synchronize();
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
