#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QIODevice;

namespace csv {

// A record of a CSV file as its bytes: the encoding is the reader's to apply, since the characters
// that structure CSV (separators, double quotes, line breaks) are the same single bytes in UTF-8 and
// in the single-byte code pages, and never part of another character there.
struct RawRecord {
    int line = 0; // the line the record starts on, from 1
    QList<QByteArray> fields;
};

// Records read from a device in pieces, so that memory stays bounded whatever the input: the
// stream holds one piece and the record being read, and refuses a record longer than LongestRecord
// and an input longer than the limit given. The rules are those of CsvReader.h (RFC 4180, a comma
// or a semicolon as found in the header line, CR LF, LF or CR, lines with nothing on them skipped,
// a leading byte order mark dropped).
class RecordStream {
public:
    static constexpr qsizetype PieceBytes = 64 * 1024;
    static constexpr qsizetype LongestRecord = 4 * 1024 * 1024;

    // Reads from the device's current position; limit is the most bytes it reads (0: no limit).
    explicit RecordStream(QIODevice &device, qint64 limit = 0);

    char separator() const { return m_separator; }
    // The next record; false at the end of the input or at a fault (then error() says what).
    bool next(RawRecord &record);
    int errorLine() const { return m_errorLine; }
    const QString &error() const { return m_error; }

private:
    bool fill(); // one more piece; false at the end or after a fault
    int peek();  // the next byte, or -1 at the end
    bool readQuoted(QByteArray &field);
    void readPlain(QByteArray &field);
    void countLineBreaks(QByteArrayView part);
    bool fail(int line, const QString &text);

    QIODevice &m_device;
    qint64 m_limit;
    qint64 m_read = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qsizetype m_recordStart = 0;
    bool m_end = false;
    bool m_failed = false;
    bool m_afterCr = false; // line breaks counted inside a quoted field: a CR just before
    char m_separator = ',';
    int m_line = 1;
    int m_errorLine = 0;
    QString m_error;
};

// Whether the bytes that remain on a device (a byte order mark allowed) are all UTF-8, and the line
// of the first byte that is not (0 when all are). Reads in pieces, at most limit bytes (0: no
// limit); false in tooLong when there was more.
struct Utf8Scan {
    bool utf8 = true;
    int firstOtherLine = 0;
    bool tooLong = false;
    QString readError; // the device's error, when reading failed
};
Utf8Scan scanUtf8(QIODevice &device, qint64 limit = 0);
Utf8Scan scanUtf8(QByteArrayView bytes);

} // namespace csv
