#include "platform/csv/CsvReader.h"

#include "platform/csv/CsvRecordStream.h"
#include "platform/dbase/CodePage.h"

#include <QBuffer>
#include <QStringDecoder>

namespace csv {

QString withoutFormulaGuard(const QString &field)
{
    qsizetype at = 0;
    while (at < field.size() && field[at] == QLatin1Char('\''))
        ++at;
    if (at == 0 || at == field.size())
        return field;
    const char16_t first = field[at].unicode();
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
        return field.mid(1);
    return field;
}

QString decode(QByteArrayView bytes, QString *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    const dbf::CodePage windows1250 = dbf::CodePage::windows1250();
    if (encoding)
        *encoding = windows1250.name();
    return windows1250.decode(bytes);
}

Document read(QByteArrayView bytes)
{
    Document document;
    const bool utf8 = scanUtf8(bytes).utf8;
    const dbf::CodePage windows1250 = dbf::CodePage::windows1250();
    document.encoding = utf8 ? QStringLiteral("UTF-8") : windows1250.name();
    QBuffer buffer;
    buffer.setData(bytes.data(), bytes.size());
    buffer.open(QIODevice::ReadOnly);
    RecordStream stream(buffer);
    document.separator = QLatin1Char(stream.separator());
    RawRecord raw;
    while (stream.next(raw)) {
        Record record;
        record.line = raw.line;
        for (const QByteArray &field : std::as_const(raw.fields))
            record.fields.append(utf8 ? QString::fromUtf8(field) : windows1250.decode(field));
        document.records.append(std::move(record));
    }
    document.errorLine = stream.errorLine();
    document.error = stream.error();
    return document;
}

} // namespace csv
