#pragma once

#include "register/CardRecord.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

// The card numbers of one system code whose holder's card may still open doors: the register holds
// a user card or a duplicate with that code, and no withdrawal card of the same code was written
// after it. Cards work until they are withdrawn, so such a number must not go to a new user, whose
// first card would carry the same code.
class OutstandingCards {
public:
    struct Card {
        qint64 cardNumber = 0;
        int index = 0;
        QDateTime when; // the last card of that number still out there
        QString surname;
        QString name;
    };

    static OutstandingCards of(const QList<CardRecord> &records, int32_t systemCode);

    // The register of workingDirectory. It is optional: a folder without one gives no card, and so
    // does a register that cannot be read (damaged, another layout, no permission), with the cause
    // in problem(). Never throws.
    static OutstandingCards read(const QString &workingDirectory, int32_t systemCode);

    // The card still out there with this number, or nullptr.
    const Card *find(qint64 cardNumber) const;
    // Why the number may not be given to a new user ("Nowak Anna's card of 2025-03-03 is not
    // withdrawn"); empty when it may.
    QString reason(qint64 cardNumber) const;
    // "card register unreadable: <cause>" when the register could not be read, else empty.
    QString problem() const { return m_problem; }
    int size() const { return int(m_cards.size()); }

private:
    QHash<qint64, Card> m_cards;
    QString m_problem;
};
