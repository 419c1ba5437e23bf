#pragma once

#include <QString>

#include <optional>

// One album of the home list: from the album-list answer or a cached row.
// Every field is a text; a field never set has no value, which is not the same as the empty text.
class TujiItem
{
public:
    const std::optional<QString>& ids() const { return m_ids; }
    void setIds(const std::optional<QString>& value) { m_ids = value; }
    const std::optional<QString>& picTitle() const { return m_picTitle; }
    void setPicTitle(const std::optional<QString>& value) { m_picTitle = value; }
    const std::optional<QString>& picUrl() const { return m_picUrl; }
    void setPicUrl(const std::optional<QString>& value) { m_picUrl = value; }
    const std::optional<QString>& adshow() const { return m_adshow; }
    void setAdshow(const std::optional<QString>& value) { m_adshow = value; }

    friend bool operator==(const TujiItem&, const TujiItem&) = default;

private:
    std::optional<QString> m_ids;
    std::optional<QString> m_picTitle;
    std::optional<QString> m_picUrl;
    std::optional<QString> m_adshow;
};
