#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// CSV text as RFC 4180 gives it: fields separated by commas, records ended by CR LF, and a field
// that holds a comma, a double quote, a CR or a LF (or begins or ends with a blank) enclosed in
// double quotes with each of its double quotes doubled. Files are UTF-8 with a byte order mark,
// so that spreadsheets take them as UTF-8 without asking. A text field that a spreadsheet would take
// for a formula (one beginning with =, +, -, @, TAB or CR, after any apostrophes) gets one apostrophe
// in front, as OWASP recommends against CSV injection; the import takes it off again.
namespace csv {

// Whether UTF-8 text gets the apostrophe in front.
bool startsLikeFormula(QByteArrayView utf8);

QString field(const QString &text);
QString record(const QStringList &fields); // with its CR LF
// Whether UTF-8 text must be enclosed in double quotes as a field.
bool needsQuotes(QByteArrayView utf8);
// Appends UTF-8 text to line as one field by the same rules, without a separator.
void appendField(QByteArray &line, QByteArrayView utf8);

// Collects records and writes them as one UTF-8 file.
class Writer {
public:
    void add(const QStringList &fields);
    // Appends records already in CSV form, each ended by its CR LF (fields made by appendField).
    void addRecords(QByteArrayView records) { m_bytes.append(records); }
    void reserve(qsizetype bytes) { m_bytes.reserve(bytes); }
    const QByteArray &bytes() const { return m_bytes; }
    // Replaces the file at path through the platform's file writer, mode 0600 (exports hold personal
    // data); throws PlatformError naming the file, the step and the cause.
    void save(const QString &path) const;

private:
    QByteArray m_bytes = QByteArray("\xEF\xBB\xBF");
};

} // namespace csv
