/*
 * Gives new user numbers upward from a starting largest value, asking the check about each number
 * and keeping every refused number with its reason, which report puts into words.
 */
#include "records/NewUserNumbers.h"

#include <QStringList>

namespace {
// Numbers above this are never checked: no card can carry them.
constexpr qint64 kLargestCardNumber = 65535;
} // namespace

NewUserNumbers::NewUserNumbers(qint64 largest, NumberCheck check) : m_last(largest), m_check(std::move(check))
{}

qint64 NewUserNumbers::next()
{
    ++m_last;
    // Without a check, each call simply returns one more than the previous number.
    if (!m_check.reasonToPass)
        return m_last;
    // Once past 65535 the check is no longer asked: if 65535 is refused, next returns 65536 and
    // the caller refuses it.
    while (m_last <= kLargestCardNumber) {
        QString reason = m_check.reasonToPass(m_last);
        if (reason.isEmpty())
            break;
        m_passed.append({m_last, std::move(reason)});
        ++m_last;
    }
    return m_last;
}

QString NewUserNumbers::report() const
{
    QStringList sentences;
    for (const Passed &passed : m_passed)
        sentences << QStringLiteral("Number %1 skipped: %2.").arg(passed.number).arg(passed.reason);
    // The note is added even when no number was passed over.
    if (!m_check.note.isEmpty())
        sentences << m_check.note;
    return sentences.join(QLatin1Char(' '));
}
