#pragma once

#include "platform/dbase/CodePage.h"
#include "platform/dbase/DbfTypes.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>

namespace dbf {

// How a table's memo fields are kept: no memo file, a dBASE III memo file (512-byte blocks, text
// ended by 1A), or a dBASE IV / level 7 memo file (blocks that start FF FF 08 00 and a length).
enum class MemoKind { None, Dbase3, Dbase4 };

// The fixed part of a table file: version, last update, record count and sizes, language driver and
// the field descriptors. Level 7 tables (versions 04 and 8C) have a 68-byte fixed part with the
// driver name and 48-byte field descriptors; the others a 32-byte part and 32-byte descriptors.
struct DbfHeader {
    uint8_t version = 0x8B;
    int updateYear = 0; // as stored: years since 1900 (or the year of the century, see lastUpdate())
    int updateMonth = 0;
    int updateDay = 0;
    quint32 recordCount = 0;
    quint16 headerLength = 0;
    quint16 recordLength = 0;
    uint8_t productionIndex = 0;
    uint8_t languageDriver = 0;
    QByteArray driverName; // level 7 only
    QList<FieldDef> fields;

    bool isLevel7() const { return version == 0x04 || version == 0x8C; }
    MemoKind memoKind() const;
    QDate lastUpdate() const; // both year conventions: 0..79 as 2000.., 80.. as 1900..
    QString versionName() const;
    CodePage codePage() const;

    // Parses the header at the start of bytes (the whole file or at least its header);
    // fileName names the file in error messages. Throws PlatformError on damage.
    static DbfHeader parse(const QByteArray &bytes, const QString &fileName);

    // The complete header of a new table with these fields (offsets and lengths filled in), a dBASE
    // III/IV layout, followed by nothing: the caller writes the 1A end mark.
    QByteArray serialize() const;

    // Bytes 1..7: last update date and record count, as rewritten after each append.
    static QByteArray dateAndCount(QDate date, quint32 count);
};

} // namespace dbf
