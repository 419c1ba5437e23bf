#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user defaults: small typed values kept across runs, with the phone platform's reading rules
// (absent is not the same as stored; a boolean read as an integer is 1 or 0; a text read as an
// integer gives its leading integer). Every write reaches the file at once, atomically. The file holds
// only the types the application stores (booleans, integers, reals, texts, dates, lists of them);
// anything else in it, a count past its bytes, a list nested too deep, or anything but a regular file
// at its path reads as damaged (empty).
class UserDefaults
{
public:
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process-wide defaults. The pointer stays valid for the whole process.
    static UserDefaults* standardUserDefaults();
    // Points the defaults at another file (tests); an empty path restores the user's own store.
    static void setStorePath(const QString& path);
    static QString storePath();

    // No value when nothing is stored under the key.
    std::optional<QVariant> objectForKey(const QString& key) const;
    bool contains(const QString& key) const;

    // 0 when absent; a boolean gives 1/0, a number is truncated, a text gives its leading integer.
    qint64 integerForKey(const QString& key) const;
    // false when absent; a number is true when non-zero, a text when it starts like "YES", "true" or
    // a non-zero digit.
    bool boolForKey(const QString& key) const;
    // A text as stored, a number as its decimal text (a boolean as "1"/"0"); no value otherwise.
    std::optional<QString> stringForKey(const QString& key) const;

    void setIntegerForKey(qint64 value, const QString& key);
    void setBoolForKey(bool value, const QString& key);
    // Stores a boolean, integer, real, text, date or a list of them; an invalid or null value removes
    // the key; a value of any other type is not stored (the key keeps what it had).
    void setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Writes the values; every setter already does this. False when the file cannot be written (and
    // always when something that is not a regular file sits at its path: it is never replaced).
    bool synchronize();

private:
    UserDefaults();
    void open();

    QString m_path;
    QVariantMap m_values;
    bool m_writable = true;
};
