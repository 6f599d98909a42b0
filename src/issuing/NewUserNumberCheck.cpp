/*
 * Builds a NumberCheck from the card register, read once and held in a shared pointer that the
 * check's function keeps alive after this returns.
 */
#include "issuing/NewUserNumberCheck.h"

#include "platform/base/PlatformError.h"
#include "register/OutstandingCards.h"

#include <memory>

NumberCheck outstandingCardCheck(const QString &workingDirectory, int32_t systemCode)
{
    auto cards =
        std::make_shared<const OutstandingCards>(OutstandingCards::read(workingDirectory, systemCode));
    NumberCheck check;
    // The problem's first letter is raised, so "register unreadable" starts "Register unreadable";
    // the isEmpty test keeps at(0) in range.
    if (const QString problem = cards->problem(); !problem.isEmpty())
        check.note = WithFullStop(problem.at(0).toUpper() + problem.mid(1)) +
                     QStringLiteral(" New numbers are given without looking for cards still out there.");
    if (cards->size() > 0)
        check.reasonToPass = [cards](qint64 number) { return cards->reason(number); };
    return check;
}
