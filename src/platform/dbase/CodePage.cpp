/*
 * Picks a code page from a header's driver byte or level 7 driver name, then converts text through
 * a 128-entry table for bytes 80..FF while bytes below 80 pass through as ASCII. A null table
 * stands for UTF-8 and is handed to Qt's UTF-8 conversion instead.
 */
#include "platform/dbase/CodePage.h"

#include "platform/dbase/CodePageTables.h"

#include <algorithm>

namespace dbf {

namespace {

struct DriverEntry {
    uint8_t driver;
    const char *name;
    const char16_t *upper;
};

// Searched in order and the first matching byte wins; several driver bytes share one table, such
// as 03, 57, 58 and 59 for Windows-1252.
const DriverEntry kDrivers[] = {
    {0x01, "IBM437", codepages::cp437},        {0x02, "IBM850", codepages::cp850},
    {0x03, "Windows-1252", codepages::cp1252}, {0x57, "Windows-1252", codepages::cp1252},
    {0x58, "Windows-1252", codepages::cp1252}, {0x59, "Windows-1252", codepages::cp1252},
    {0x64, "IBM852", codepages::cp852},        {0x65, "IBM866", codepages::cp866},
    {0x66, "IBM865", codepages::cp865},        {0x26, "IBM866", codepages::cp866},
    {0x37, "IBM850", codepages::cp850},        {0x87, "IBM852", codepages::cp852},
    {0xC8, "Windows-1250", codepages::cp1250}, {0xC9, "Windows-1251", codepages::cp1251},
};

} // namespace

CodePage CodePage::forDriver(uint8_t driver)
{
    if (driver == 0x00) // none recorded, as LibreOffice writes: this installation's tables are Polish
        return windows1250();
    if (driver == 0xF0)
        return CodePage("UTF-8", nullptr);
    for (const DriverEntry &entry : kDrivers) {
        if (entry.driver == driver)
            return CodePage(entry.name, entry.upper);
    }
    return CodePage("Windows-1252", codepages::cp1252);
}

CodePage CodePage::forDriverName(const QByteArray &name)
{
    // Level 7 driver names carry the DOS code page as digits ("DB437US0", "DB852PO0");
    // the Windows ones ("DBWINUS0", "DBWINWE0") are ANSI; "DBWINEE0" is Central European.
    if (name.contains("852"))
        return CodePage("IBM852", codepages::cp852);
    if (name.contains("850"))
        return CodePage("IBM850", codepages::cp850);
    if (name.contains("866"))
        return CodePage("IBM866", codepages::cp866);
    if (name.contains("865"))
        return CodePage("IBM865", codepages::cp865);
    if (name.contains("437"))
        return CodePage("IBM437", codepages::cp437);
    // Checked after the DOS digits, so a name holding both "852" and "1250" is read as IBM852.
    if (name.startsWith("DBWINEE") || name.contains("1250"))
        return windows1250();
    if (name.contains("1251") || name.startsWith("DBWINCY"))
        return CodePage("Windows-1251", codepages::cp1251);
    return CodePage("Windows-1252", codepages::cp1252);
}

CodePage CodePage::windows1250()
{
    return CodePage("Windows-1250", codepages::cp1250);
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (!m_upper)
        return QString::fromUtf8(bytes);
    // One QChar per byte, so the text is as long as the input; e.g. byte 0x9C becomes
    // m_upper[0x1C].
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        out[i] = byte < 0x80 ? QChar(byte) : QChar(m_upper[byte - 0x80]);
    }
    return text;
}

std::optional<QByteArray> CodePage::encode(const QString &text) const
{
    if (!m_upper)
        return text.toUtf8();
    // One byte per UTF-16 unit, so a surrogate pair, which no table holds, makes the whole result
    // nothing.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80) {
            bytes[i] = static_cast<char>(ch);
            continue;
        }
        int found = -1;
        // A linear search of the table; if a character appears twice, the lower byte is used.
        for (int b = 0; b < 128; ++b) {
            if (m_upper[b] == ch) {
                found = b;
                break;
            }
        }
        // A single character with no byte discards everything encoded so far.
        if (found < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(0x80 + found);
    }
    return bytes;
}

QChar CodePage::firstUnencodable(const QString &text) const
{
    if (!m_upper) {
        for (QChar ch : text) {
            if (ch.isSurrogate() && !QString(ch).isValidUtf16())
                return ch;
        }
        return {};
    }
    // Uses the same rule as encode(), so for a single-byte page encode() returns nothing exactly
    // when this returns a non-null character.
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80 && std::find(m_upper, m_upper + 128, ch.unicode()) == m_upper + 128)
            return ch;
    }
    return {};
}

} // namespace dbf
