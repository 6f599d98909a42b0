#include "register/OutstandingCards.h"

#include "platform/base/PlatformError.h"
#include "register/CardRegister.h"

#include <QHash>
#include <exception>

OutstandingCards OutstandingCards::of(const QList<CardRecord> &records, int32_t systemCode)
{
    // The last card written with each code of this system: it decides whether the code is withdrawn.
    QHash<QPair<qint64, int>, const CardRecord *> lastOfCode;
    for (const CardRecord &record : records) {
        if (record.kind == CardKind::ReaderCard || record.systemCode != systemCode || record.cardNumber <= 0)
            continue;
        lastOfCode.insert({record.cardNumber, record.index}, &record);
    }
    OutstandingCards outstanding;
    for (auto it = lastOfCode.cbegin(); it != lastOfCode.cend(); ++it) {
        const CardRecord &last = *it.value();
        if (last.kind == CardKind::Withdrawal)
            continue;
        Card &card = outstanding.m_cards[last.cardNumber];
        if (card.cardNumber == 0 || card.when < last.when)
            card = Card{last.cardNumber, last.index, last.when, last.surname, last.name};
    }
    return outstanding;
}

OutstandingCards OutstandingCards::read(const QString &workingDirectory, int32_t systemCode)
{
    const CardRegister cardRegister(workingDirectory);
    try {
        return of(cardRegister.readAll(), systemCode);
    } catch (const PlatformError &error) {
        OutstandingCards none;
        none.m_problem = QStringLiteral("card register unreadable: %1").arg(error.message());
        return none;
    } catch (const std::exception &error) {
        OutstandingCards none;
        none.m_problem =
            QStringLiteral("card register unreadable: %1").arg(QString::fromLocal8Bit(error.what()));
        return none;
    }
}

const OutstandingCards::Card *OutstandingCards::find(qint64 cardNumber) const
{
    const auto found = m_cards.constFind(cardNumber);
    return found == m_cards.cend() ? nullptr : &found.value();
}

QString OutstandingCards::reason(qint64 cardNumber) const
{
    const Card *card = find(cardNumber);
    if (!card)
        return {};
    const QString holder = QStringList{card->surname, card->name}.join(QLatin1Char(' ')).trimmed();
    const QString date = card->when.toString(QStringLiteral("yyyy-MM-dd"));
    if (holder.isEmpty())
        return QStringLiteral("its card of %1 is not withdrawn").arg(date);
    return QStringLiteral("%1's card of %2 is not withdrawn").arg(holder, date);
}
