/*
 * Holds the thirteen text fields of one favourites row as optional strings with plain accessor
 * pairs, and compares whole records member by member through the defaulted operator==.
 */
#pragma once

#include <QString>

#include <optional>

// One favourite picture, read back from the favourites table.
// Every field is a text; a field never set has no value, which is not the same as the empty text.
class ShoucangItem
{
public:
    // The favourite's id: FavouritesList matches removals and finds positions by comparing this
    // value, so favourites sharing an id are removed together.
    const std::optional<QString>& ids() const { return m_ids; }
    void setIds(const std::optional<QString>& value) { m_ids = value; }
    const std::optional<QString>& albumid() const { return m_albumid; }
    void setAlbumid(const std::optional<QString>& value) { m_albumid = value; }
    const std::optional<QString>& title() const { return m_title; }
    void setTitle(const std::optional<QString>& value) { m_title = value; }
    const std::optional<QString>& content() const { return m_content; }
    void setContent(const std::optional<QString>& value) { m_content = value; }
    const std::optional<QString>& url() const { return m_url; }
    void setUrl(const std::optional<QString>& value) { m_url = value; }
    const std::optional<QString>& size() const { return m_size; }
    void setSize(const std::optional<QString>& value) { m_size = value; }
    // addtime is not among DetailedItemFields, so ShoucangRow::fromPicture puts no value for it in
    // a row.
    const std::optional<QString>& addtime() const { return m_addtime; }
    void setAddtime(const std::optional<QString>& value) { m_addtime = value; }
    // When stored through ShoucangRow, author holds the text passed in, not the picture's own
    // author.
    const std::optional<QString>& author() const { return m_author; }
    void setAuthor(const std::optional<QString>& value) { m_author = value; }
    const std::optional<QString>& thumb() const { return m_thumb; }
    void setThumb(const std::optional<QString>& value) { m_thumb = value; }
    const std::optional<QString>& encoded() const { return m_encoded; }
    void setEncoded(const std::optional<QString>& value) { m_encoded = value; }
    const std::optional<QString>& weburl() const { return m_weburl; }
    void setWeburl(const std::optional<QString>& value) { m_weburl = value; }
    const std::optional<QString>& type() const { return m_type; }
    void setType(const std::optional<QString>& value) { m_type = value; }
    const std::optional<QString>& lenspostlink() const { return m_lenspostlink; }
    void setLenspostlink(const std::optional<QString>& value) { m_lenspostlink = value; }

    // Equality compares all thirteen fields, keeping no value apart from the empty text, so
    // records with the same id but any other field differing are unequal.
    friend bool operator==(const ShoucangItem&, const ShoucangItem&) = default;

private:
    std::optional<QString> m_ids;
    std::optional<QString> m_albumid;
    std::optional<QString> m_title;
    std::optional<QString> m_content;
    std::optional<QString> m_url;
    std::optional<QString> m_size;
    std::optional<QString> m_addtime;
    std::optional<QString> m_author;
    std::optional<QString> m_thumb;
    std::optional<QString> m_encoded;
    std::optional<QString> m_weburl;
    std::optional<QString> m_type;
    std::optional<QString> m_lenspostlink;
};
