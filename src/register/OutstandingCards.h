#pragma once

#include "register/CardRecord.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The card numbers of one system code whose holder's card may still open doors: the register holds
// a user card or a duplicate with that code, and no withdrawal card of the same code was written
// after it. Cards work until they are withdrawn, so such a number must not go to a new user, whose
// first card would carry the same code. A withdrawal card that its verification found missing or
// wrong withdraws nothing, and a record of a kind the register does not know counts as a card out
// there: when in doubt a number is skipped, never given twice.
class OutstandingCards {
public:
    struct Card {
        int index = 0;
        QDateTime when; // of the last card of that number still out there
        QString surname;
        QString name;
    };

    static OutstandingCards of(const QList<CardRecord> &records, int32_t systemCode);

    // The register of workingDirectory, read for the few fields the question needs. It is optional:
    // a folder without one gives no card, and so does a register that cannot be read (damaged,
    // another layout, no permission), with the cause in problem(). Never throws.
    static OutstandingCards read(const QString &workingDirectory, int32_t systemCode);

    bool contains(qint64 cardNumber) const { return m_latest.contains(cardNumber); }
    int size() const { return int(m_latest.size()); }
    // The card still out there with this number (the last one written); index -1 when there is none
    // or its record cannot be read.
    Card card(qint64 cardNumber) const;
    // Why the number may not be given to a new user ("Nowak Anna's card of 2025-03-03 is not
    // withdrawn"); empty when it may.
    QString reason(qint64 cardNumber) const;
    // "card register unreadable: <cause>" when the register could not be read, else empty.
    QString problem() const { return m_problem; }

    // How a record bears on its code.
    enum class Effect { None, PutsOut, Withdraws };

private:
    // Records are fed in the order they were written; ref names a record for card().
    void add(int32_t systemCode, qint64 cardNumber, int index, Effect effect, int ref);
    void finish();

    int32_t m_systemCode = 0;
    // The last record of each code, by card number and index (the 4 bits a card carries): its ref
    // + 1 when it put a card out, -(ref + 1) when it withdrew it, 0 when none. Codes the cards
    // cannot carry (a damaged record) are kept apart.
    std::vector<int> m_lastOfCode;
    QHash<QPair<qint64, int>, QPair<Effect, int>> m_otherCodes;
    QHash<qint64, int> m_latest; // number -> ref of its card out there
    std::function<Card(int ref)> m_describe;
    QString m_problem;
};
