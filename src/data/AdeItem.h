#pragma once

#include <QString>

#include <optional>

// One end-page advertisement, from the end-page advertisement answer.
// Every field is a text; a field never set has no value, which is not the same as the empty text.
class AdeItem
{
public:
    const std::optional<QString>& ids() const { return m_ids; }
    void setIds(const std::optional<QString>& value) { m_ids = value; }
    const std::optional<QString>& adimg1() const { return m_adimg1; }
    void setAdimg1(const std::optional<QString>& value) { m_adimg1 = value; }
    const std::optional<QString>& adurl() const { return m_adurl; }
    void setAdurl(const std::optional<QString>& value) { m_adurl = value; }

    friend bool operator==(const AdeItem&, const AdeItem&) = default;

private:
    std::optional<QString> m_ids;
    std::optional<QString> m_adimg1;
    std::optional<QString> m_adurl;
};
