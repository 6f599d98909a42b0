/*
 * Reads and writes a REGEDIT4 text of [key] sections and name=value lines, turning it into a
 * Document of Sections of Values and back. parse strips a UTF-8 byte order mark, rejects NUL bytes
 * and text that is not UTF-8, and splits the text into lines. DocumentParser then walks the lines
 * once and throws a Fault, which parse turns into a line number and a reason. Keys and value names
 * match case-insensitively: a repeated key continues its earlier section, and a repeated value
 * name overwrites the first value but keeps its first spelling. serialize writes the header, then
 * each section and its values, and wraps long hex lists.
 */
#include "platform/registry/RegFileFormat.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

namespace regfile {

namespace {

const QString Header = QStringLiteral("REGEDIT4");
// Once a hex list reaches this column after a comma, serialization continues it on the next line.
constexpr qsizetype HexLineWidth = 76;

struct Fault {
    QString reason;
};

// Control characters other than tab cannot sit inside a one-line quoted text; a newline would
// split the line. fromText stores such text as hex bytes instead.
bool needsHexForm(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return true;
    return false;
}

// Only backslash and quote are escaped, the two escapes Cursor::quoted undoes; for example, a"b
// becomes a\"b.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A name folded as QString::compare folds it when it ignores case: each code point on its own.
QString foldedName(const QString &name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t codePoint = name.at(i).unicode();
        // A high and a low surrogate are joined and folded as one code point, so characters
        // outside the BMP fold whole; an unpaired surrogate is folded on its own.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), name.at(++i).unicode());
        codePoint = QChar::toCaseFolded(codePoint);
        if (QChar::requiresSurrogates(codePoint)) {
            folded += QChar(QChar::highSurrogate(codePoint));
            folded += QChar(QChar::lowSurrogate(codePoint));
        } else {
            folded += QChar(char16_t(codePoint));
        }
    }
    return folded;
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

uint32_t hexNumber(const QString &digits, const QString &what)
{
    // At most 8 hex digits always fit a uint32_t; for example, "ffffffff" gives 4294967295.
    if (digits.isEmpty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        throw Fault{
            QStringLiteral("%1 \"%2\" is not a hexadecimal number of 1 to 8 digits").arg(what, digits)};
    return digits.toUInt(nullptr, 16);
}

QByteArray byteList(const QString &list)
{
    QByteArray bytes;
    // An empty or blank list gives no bytes, so "hex:" alone is an empty value.
    if (list.trimmed().isEmpty())
        return bytes;
    // " 0a, ff " gives the bytes 0x0a and 0xff. An empty token, as in "01,,02" or after a trailing
    // comma, is rejected by hexNumber.
    for (const QString &token : list.split(QLatin1Char(','))) {
        const QString digits = token.trimmed();
        // Checked first, so that "100" is reported as not a byte rather than as a valid number.
        if (digits.size() > 2)
            throw Fault{QStringLiteral("\"%1\" is not a byte").arg(digits)};
        bytes.append(char(hexNumber(digits, QStringLiteral("byte"))));
    }
    return bytes;
}

// Reads one line from left to right.
class Cursor {
public:
    explicit Cursor(QString text) : m_text(std::move(text)) {}

    // Past the end this returns a null QChar, so callers can compare against it without checking
    // bounds.
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }
    void advance() { ++m_pos; }
    void skipBlanks()
    {
        while (peek() == QLatin1Char(' ') || peek() == QLatin1Char('\t'))
            ++m_pos;
    }
    QString rest() const { return m_text.mid(m_pos); }

    // A quoted text starting at the current position. \\ and \" are escapes; any other
    // backslash stands for itself.
    QString quoted()
    {
        // Skips the opening quote.
        ++m_pos;
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            // For example, "C:\dir" reads as C:\dir, while "a\\b" reads as a\b.
            if (c == QLatin1Char('\\') && (peek() == QLatin1Char('\\') || peek() == QLatin1Char('"'))) {
                out += m_text.at(m_pos++);
                continue;
            }
            out += c;
        }
        throw Fault{QStringLiteral("a quoted text has no closing quote")};
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

class DocumentParser {
public:
    explicit DocumentParser(const QStringList &lines) : m_lines(lines) {}

    Document run()
    {
        // Only blank lines may come before the header, which must be exactly REGEDIT4 once
        // trimmed.
        skipToHeader();
        // -1 until the first [key] line, so a value line before it is a fault.
        qsizetype current = -1;
        for (; m_index < m_lines.size(); ++m_index) {
            // Trimmed, so leading blanks are allowed; a comment is only a line that starts with ;.
            const QString line = m_lines.at(m_index).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                current = section(line);
            } else if (line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1Char('@'))) {
                if (current < 0)
                    throw Fault{QStringLiteral("a value stands before the first [key] line")};
                setValue(current, value(line));
            } else {
                throw Fault{QStringLiteral("the line is neither a [key] line nor a \"name\"=value line")};
            }
        }
        return m_document;
    }

    // m_index stands at the failing line, including a continuation line that continued() consumed.
    // The clamp covers m_index reaching the end, for example when skipToHeader finds only blank
    // lines. split always yields at least one line, so size() - 1 is never negative.
    int lineNumber() const { return int(std::min(m_index, m_lines.size() - 1)) + 1; }

private:
    void skipToHeader()
    {
        while (m_index < m_lines.size() && m_lines.at(m_index).trimmed().isEmpty())
            ++m_index;
        if (m_index >= m_lines.size())
            throw Fault{QStringLiteral("the file is empty; it should start with REGEDIT4")};
        if (m_lines.at(m_index).trimmed() != Header)
            throw Fault{QStringLiteral("the file does not start with REGEDIT4")};
        ++m_index;
    }

    // The index of the key's section, appended when the key is new.
    qsizetype section(const QString &line)
    {
        // "[]" is rejected; "[a]" is the shortest accepted key line.
        if (line.size() < 3 || !line.endsWith(QLatin1Char(']')))
            throw Fault{QStringLiteral("a [key] line is not closed by ] or names no key")};
        const QString path = line.mid(1, line.size() - 2);
        // [A\B] and [a\b] map to the same section, which keeps the first spelling of the path.
        const QString key = foldedName(path);
        if (const auto found = m_sectionIndex.constFind(key); found != m_sectionIndex.cend())
            return found.value();
        m_sectionIndex.insert(key, m_document.sections.size());
        m_document.sections.append(Section{path, {}});
        // m_valueIndex grows together with sections, so the same index serves both.
        m_valueIndex.append(QHash<QString, qsizetype>());
        return m_document.sections.size() - 1;
    }

    // As Section::set, through the section's index of value names.
    void setValue(qsizetype sectionIndex, Value value)
    {
        QList<Value> &values = m_document.sections[sectionIndex].values;
        QHash<QString, qsizetype> &names = m_valueIndex[sectionIndex];
        const QString key = foldedName(value.name);
        const auto found = names.constFind(key);
        if (found == names.cend()) {
            names.insert(key, values.size());
            values.append(std::move(value));
            return;
        }
        Value &existing = values[found.value()];
        value.name = existing.name; // the registry keeps a value's first spelling
        // Each repeated name is listed once in givenTwice, however often it repeats.
        if (!m_document.sections[sectionIndex].givenTwice.contains(existing.name))
            m_document.sections[sectionIndex].givenTwice.append(existing.name);
        existing = std::move(value);
    }

    Value value(const QString &line)
    {
        Cursor cursor(line);
        Value result;
        if (cursor.peek() == QLatin1Char('@'))
            cursor.advance();
        else
            result.name = cursor.quoted();
        cursor.skipBlanks();
        if (cursor.peek() != QLatin1Char('='))
            throw Fault{QStringLiteral("the value name is not followed by =")};
        cursor.advance();
        cursor.skipBlanks();

        if (cursor.peek() == QLatin1Char('"')) {
            result.form = Value::Form::Quoted;
            result.type = String;
            result.text = cursor.quoted();
            // Blanks after the closing quote are allowed; anything else is a fault.
            if (!cursor.rest().trimmed().isEmpty())
                throw Fault{QStringLiteral("there is more after the closing quote")};
            return result;
        }
        const QString data = cursor.rest();
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            result.form = Value::Form::Dword;
            result.type = Dword;
            // mid(6) skips "dword:", whatever its case.
            result.dword = hexNumber(data.mid(6).trimmed(), QStringLiteral("dword"));
            return result;
        }
        if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            result.form = Value::Form::Hex;
            result.type = Binary;
            const qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0)
                throw Fault{QStringLiteral("a hex value has no colon")};
            // The type sits between "hex" and the first colon: "hex(2):..." gives "(2)", and
            // "hex:" gives nothing, which keeps Binary.
            const QString kind = data.left(colon).mid(3);
            if (!kind.isEmpty()) {
                if (!kind.startsWith(QLatin1Char('(')) || !kind.endsWith(QLatin1Char(')')))
                    throw Fault{QStringLiteral("a hex value's type is not written as hex(N)")};
                // The number is hexadecimal, so hex(a) is type 10.
                result.type = hexNumber(kind.mid(1, kind.size() - 2), QStringLiteral("type"));
            }
            result.bytes = byteList(continued(data.mid(colon + 1)));
            return result;
        }
        if (data.trimmed() == QLatin1String("-"))
            throw Fault{QStringLiteral("a deletion mark (=-) has no place in a settings file")};
        throw Fault{QStringLiteral("the value is neither a quoted text nor dword: nor hex:")};
    }

    // A hex list may go on over the following lines, each but the last ended by a backslash.
    QString continued(QString list)
    {
        list = list.trimmed();
        // Each trailing backslash pulls in the next trimmed line. Advancing m_index makes run()
        // skip the consumed lines and lets lineNumber point at them.
        while (list.endsWith(QLatin1Char('\\'))) {
            list.chop(1);
            if (m_index + 1 >= m_lines.size() || m_lines.at(m_index + 1).trimmed().isEmpty())
                throw Fault{QStringLiteral("a hex list is continued past the end of its value")};
            list += m_lines.at(++m_index).trimmed();
        }
        return list;
    }

    const QStringList &m_lines;
    qsizetype m_index = 0;
    Document m_document;
    // Keys and value names by their case-folded spelling, so that a file of many of them is read
    // in time proportional to its size.
    QHash<QString, qsizetype> m_sectionIndex;
    QList<QHash<QString, qsizetype>> m_valueIndex; // one for each section, same order
};

QString hexList(const QByteArray &bytes, qsizetype firstLineUsed)
{
    QString out;
    qsizetype column = firstLineUsed;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // firstLineUsed is the width of the "name"=hex: prefix. For the 8-character prefix
        // "a"=hex:, each byte with its comma adds 3, so the line breaks after the 23rd byte, at
        // column 77. Continuation lines start at column 2 and break after 25 bytes.
        out += QStringLiteral("%1").arg(uint8_t(bytes.at(i)), 2, 16, QLatin1Char('0'));
        column += 2;
        if (i + 1 < bytes.size()) {
            out += QLatin1Char(',');
            ++column;
            if (column >= HexLineWidth) {
                // The comma comes before the backslash, so when continued() joins the lines the
                // tokens still split correctly. The last byte never gets a comma or a break.
                out += QStringLiteral("\\\n  ");
                column = 2;
            }
        }
    }
    return out;
}

QString valueLine(const Value &value)
{
    // An empty name is written as @, the same form value() reads back as an empty name.
    QString line =
        value.name.isEmpty() ? QStringLiteral("@=") : QStringLiteral("\"%1\"=").arg(escaped(value.name));
    switch (value.form) {
    case Value::Form::Quoted:
        return line + QStringLiteral("\"%1\"").arg(escaped(value.text));
    case Value::Form::Dword:
        // Padded to 8 hex digits; for example, 255 gives dword:000000ff.
        return line + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case Value::Form::Hex:
        line +=
            value.type == Binary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
        return line + hexList(value.bytes, line.size());
    }
    return line;
}

} // namespace

Value Value::fromText(const QString &name, const QString &text)
{
    Value value;
    value.name = name;
    value.type = String;
    // Such text keeps the String type but is written as hex bytes: its UTF-8 encoding plus a
    // terminating NUL.
    if (needsHexForm(text)) {
        value.form = Form::Hex;
        value.bytes = text.toUtf8();
        value.bytes.append('\0');
    } else {
        value.form = Form::Quoted;
        value.text = text;
    }
    return value;
}

Value Value::fromDword(const QString &name, uint32_t dwordValue)
{
    Value value;
    value.name = name;
    value.form = Form::Dword;
    value.type = Dword;
    value.dword = dwordValue;
    return value;
}

qsizetype Value::dataSize() const
{
    switch (form) {
    case Form::Quoted:
        // Counts UTF-16 units plus a terminator, at two bytes each: "abc" gives 8.
        return (text.size() + 1) * 2;
    case Form::Dword:
        return 4;
    case Form::Hex:
        return bytes.size();
    }
    return 0;
}

QString Value::textValue() const
{
    if (form == Form::Quoted)
        return text;
    // Every trailing NUL is dropped before the bytes are decoded as UTF-8, whatever the value's
    // type.
    QByteArray data = bytes;
    while (data.endsWith('\0'))
        data.chop(1);
    return QString::fromUtf8(data);
}

const Value *Section::find(const QString &name) const
{
    for (const Value &value : values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

void Section::set(const Value &value)
{
    for (Value &existing : values) {
        if (existing.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            const QString storedName = existing.name; // the registry keeps a value's first spelling
            existing = value;
            existing.name = storedName;
            return;
        }
    }
    values.append(value);
}

Section *Document::find(const QString &path)
{
    for (Section &section : sections)
        if (section.path.compare(path, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

const Section *Document::find(const QString &path) const
{
    // Reuses the non-const search, which changes nothing.
    return const_cast<Document *>(this)->find(path);
}

ParseResult parse(const QByteArray &content)
{
    QByteArray bytes = content;
    // A UTF-8 byte order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains('\0'))
        return {std::nullopt, {0, QStringLiteral("the file holds NUL bytes; it is not a text file")}};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {std::nullopt, {0, QStringLiteral("the file is not UTF-8 text")}};

    // Splitting on LF and dropping a trailing CR lets files with CRLF line ends read the same.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    DocumentParser parser(lines);
    try {
        return {parser.run(), {}};
    } catch (const Fault &fault) {
        return {std::nullopt, {parser.lineNumber(), fault.reason}};
    }
}

QByteArray serialize(const Document &document)
{
    // The header is followed by a blank line, and each section ends with one. Paths are written as
    // stored, without escapes.
    QString out = Header + QStringLiteral("\n\n");
    for (const Section &section : document.sections) {
        out += QStringLiteral("[%1]\n").arg(section.path);
        for (const Value &value : section.values)
            out += valueLine(value) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    // Output is UTF-8 without a byte order mark, with LF line ends.
    return out.toUtf8();
}

} // namespace regfile
