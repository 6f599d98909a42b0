#include "JsonText.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

QByteArray jsonString(const QString &text)
{
    // A one-element array is the simplest way to have Qt escape a string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "null";
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return "null";
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return jsonString(value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return jsonString(value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return jsonString(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return jsonString(value.toString());
    }
}
