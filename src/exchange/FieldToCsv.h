#pragma once

#include "exchange/CsvBuffer.h"

#include <QByteArrayView>
#include <array>

namespace dbf {
class TableStore;
}

namespace exchange {

// Turns the stored bytes of a table's fields straight into CSV fields (UTF-8, quoted where needed),
// without a QVariant or QString for each value: text and memos without trailing blanks, numbers as
// plain decimals, logicals as T or F, dates as yyyy-MM-dd, timestamps as yyyy-MM-ddTHH:mm:ss, OLE
// objects as base64; an empty field stays empty. A value that is not what its type stores (a date
// that is no date) is written as stored.
class FieldToCsv {
public:
    explicit FieldToCsv(const dbf::TableStore &store);

    // Appends field `position` (1-based) of the record as one CSV field; throws PlatformError naming
    // the file and field when a memo cannot be read.
    void append(CsvBuffer &out, const char *record, int position) const;
    // Appends text of the table's code page as one CSV field.
    void appendText(CsvBuffer &out, QByteArrayView raw) const;

private:
    void appendNumber(CsvBuffer &out, QByteArrayView raw) const;
    void appendDate(CsvBuffer &out, QByteArrayView raw) const;

    struct Utf8Of {
        char bytes[3];
        quint8 length;
    };
    const dbf::TableStore &m_store;
    bool m_utf8 = false;
    std::array<Utf8Of, 128> m_upper{}; // bytes 80..FF of a single-byte code page
};

} // namespace exchange
