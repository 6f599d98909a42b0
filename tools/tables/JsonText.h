#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVariant>

// A field value as JSON text: text as a string, numbers as numbers, logicals as true/false,
// dates as "YYYY-MM-DD", OLE bytes as base64, empty as null.
QByteArray jsonValue(const QVariant &value);
QByteArray jsonString(QStringView text);

// The same, appended to out: what a dump of many values uses, with no text made per value.
void appendJsonValue(QByteArray &out, const QVariant &value);
void appendJsonInteger(QByteArray &out, qint64 number);
// The bytes Qt's JSON writer gives a string: UTF-8, with ", \ and the control characters escaped
// (\b \f \n \r \t, others as \u00xx) and a lone surrogate as \uxxxx.
void appendJsonString(QByteArray &out, QStringView text);
