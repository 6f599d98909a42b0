#pragma once

#include <QString>

// Small pieces of the overview's wording.
namespace wording {

// "1 user", "2 users".
inline QString counted(qsizetype count, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

// Surname and first name, without a stray blank when either is empty.
inline QString personName(const QString &surname, const QString &name)
{
    if (surname.isEmpty() || name.isEmpty())
        return surname + name;
    return surname + QLatin1Char(' ') + name;
}

} // namespace wording
