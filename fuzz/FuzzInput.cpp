/*
 * Splits one fuzz input into table and memo bytes and joins them back. A missing memo is written
 * as length 0xFFFFFFFF, which splitFuzzInput reads as table-only, so a round trip keeps hasMemo.
 */
#include "FuzzInput.h"

#include <QtEndian>

FuzzInput splitFuzzInput(QByteArrayView input)
{
    FuzzInput result;
    if (input.size() < 4) {
        result.table = input.toByteArray();
        return result;
    }
    const quint32 length = qFromLittleEndian<quint32>(input.data());
    const QByteArrayView rest = input.sliced(4);
    // A length equal to the rest also means no memo. For example, length 10 followed by 10 bytes
    // gives a table only.
    if (length >= quint32(rest.size())) {
        result.table = rest.toByteArray();
        return result;
    }
    result.table = rest.first(length).toByteArray();
    result.memo = rest.sliced(length).toByteArray();
    result.hasMemo = true;
    return result;
}

QByteArray joinFuzzInput(const QByteArray &table, const QByteArray *memo)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(memo ? table.size() : 0xFFFFFFFFu), bytes.data());
    bytes += table;
    if (memo)
        bytes += *memo;
    return bytes;
}
