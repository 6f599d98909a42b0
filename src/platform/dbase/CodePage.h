#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace dbf {

// The character set of a table's text, chosen by the language driver byte of its header (or the
// driver name of a level 7 header). Single-byte code pages decode every byte and encode back to the
// same byte; UTF-8 is used for the non-standard driver F0 some writers put on UTF-8 tables.
// A table whose driver byte is 0 (none recorded, as LibreOffice writes) is read and written as
// Windows-1250, the code page of the program's own tables, since this installation's tables are
// Polish; an unknown driver is read as Windows-1252.
class CodePage {
public:
    static CodePage forDriver(uint8_t driver);
    static CodePage forDriverName(const QByteArray &name); // level 7, e.g. "DB437US0"
    static CodePage windows1250();

    QString name() const { return QString::fromLatin1(m_name); } // e.g. "Windows-1250"
    bool isUtf8() const { return m_upper == nullptr; }

    QString decode(QByteArrayView bytes) const;
    // The bytes of text, or nothing when a character has no byte in this code page.
    std::optional<QByteArray> encode(const QString &text) const;
    // The first character of text that this code page cannot hold, or a null QChar.
    QChar firstUnencodable(const QString &text) const;

private:
    CodePage(const char *name, const char16_t *upper) : m_name(name), m_upper(upper) {}
    const char *m_name;
    const char16_t *m_upper; // bytes 80..FF; nullptr for UTF-8
};

} // namespace dbf
