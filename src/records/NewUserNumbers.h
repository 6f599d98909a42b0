#pragma once

#include <QList>
#include <QString>
#include <functional>

// Why a card number may not go to a new user (a card of that number still opens doors), or an empty
// text when it may. Given by the window that keeps the card register; none gives every number.
struct NumberCheck {
    std::function<QString(qint64 number)> reasonToPass;
    QString note; // told with the numbers given, e.g. that the card register could not be read
};

// The numbers "Add" and the import give: from one more than the largest NUMBER onwards, passing over
// each number the check turns down.
class NewUserNumbers {
public:
    struct Passed {
        qint64 number;
        QString reason;
    };

    NewUserNumbers(qint64 largest, NumberCheck check);

    // The next number to give. It may pass the largest number a card carries (65535); the caller
    // refuses it.
    qint64 next();
    const QList<Passed> &passedOver() const { return m_passed; }
    const QString &note() const { return m_check.note; }
    // "Number 5 skipped: Nowak Anna's card of 2025-03-03 is not withdrawn." one sentence per number;
    // the note last. Empty when nothing was passed over and there is no note.
    QString report() const;

private:
    qint64 m_last;
    NumberCheck m_check;
    QList<Passed> m_passed;
};
