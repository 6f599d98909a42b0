#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// CSV text as RFC 4180 gives it, read back: fields separated by a comma or a semicolon (whichever
// the header line holds more of outside quotes; a comma when neither), records ended by CR LF, LF
// or CR, and fields enclosed in double quotes that hold separators, doubled double quotes and line
// breaks. A double quote inside an unquoted field is taken as it stands. Lines with nothing on them
// are skipped. The bytes are UTF-8 when they are valid UTF-8 (a byte order mark is dropped), and
// Windows-1250 otherwise, as spreadsheets on Polish systems save "CSV" files.
namespace csv {

struct Record {
    int line = 0; // the line the record starts on, from 1
    QStringList fields;
};

struct Document {
    QString encoding; // "UTF-8" or "Windows-1250"
    QChar separator;  // ',' or ';'
    QList<Record> records;
    // Reading stops at the first fault: its line and what is wrong. The records before it are kept.
    int errorLine = 0;
    QString error; // empty when the whole text was read
};

Document read(QByteArrayView bytes);

// A field as the export wrote it without the apostrophe it puts in front of text a spreadsheet would
// take for a formula (see CsvWriter.h): one apostrophe less where apostrophes are followed by =, +,
// -, @, TAB or CR; any other text as it stands.
QString withoutFormulaGuard(const QString &field);

// The text of the bytes, UTF-8 or Windows-1250 as above, and the encoding's name.
QString decode(QByteArrayView bytes, QString *encoding = nullptr);

} // namespace csv
