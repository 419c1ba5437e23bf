#include "platform/core/Bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Folders of the package that hold files looked up by name and type (the shipped databases, and
// anything placed at the top).
const char* const kResourceFolders[] = {":/databases/", ":/"};

QVariantMap loadPackagedTable()
{
    QFile file(QStringLiteral(":/strings/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

const QVariantMap& packagedTable()
{
    static const QVariantMap table = loadPackagedTable();
    return table;
}

QVariantMap& tableOverride()
{
    static QVariantMap table;
    return table;
}

} // namespace

QString Bundle::pathForResource(const QString& name, const QString& type)
{
    // A name is one file name, never a path that could leave the folders above.
    if (name.isEmpty() || name.contains(u'/') || type.contains(u'/'))
        return {};
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    for (const char* folder : kResourceFolders) {
        const QString path = QString::fromLatin1(folder) + fileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Bundle::localizedString(const QString& key)
{
    const QVariantMap& table = tableOverride().isEmpty() ? packagedTable() : tableOverride();
    const auto it = table.constFind(key);
    if (it == table.cend() || it->typeId() != QMetaType::QString)
        return key;
    return it->toString();
}

void Bundle::setStringTableOverride(const QVariantMap& table)
{
    tableOverride() = table;
}

QString Bundle::shortVersionString()
{
    return QCoreApplication::applicationVersion();
}
