#pragma once

#include <QByteArray>
#include <QVariant>

// A field value as JSON text: text as a string, numbers as numbers, logicals as true/false,
// dates as "YYYY-MM-DD", OLE bytes as base64, empty as null.
QByteArray jsonValue(const QVariant &value);
QByteArray jsonString(const QString &text);
