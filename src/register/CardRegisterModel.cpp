#include "register/CardRegisterModel.h"

#include "register/CardRegisterTable.h"

namespace {

enum Column {
    Date,
    Time,
    Kind,
    SystemCode,
    CardNumber,
    Index,
    Holder,
    Surname,
    Name,
    Group,
    Reader,
    ReaderName,
    Mode,
    Role,
    VerificationColumn,
    ColumnCount
};

const char *const kTitles[ColumnCount] = {"Date",   "Time",        "Kind",    "System code", "Card number",
                                          "Index",  "Holder",      "Surname", "Name",        "Group",
                                          "Reader", "Reader name", "Mode",    "Operator",    "Verification"};

QString searchText(const CardRecord &card)
{
    return (card.surname + QLatin1Char('\n') + card.name + QLatin1Char('\n') + card.readerName +
            QLatin1Char('\n') + QString::number(card.cardNumber) + QLatin1Char('\n') +
            cardregister::kindText(card.kind))
        .toLower();
}

} // namespace

CardRegisterModel::CardRegisterModel(QObject *parent) : QAbstractTableModel(parent) {}

void CardRegisterModel::setCards(QList<CardRecord> cards)
{
    beginResetModel();
    m_cards = std::move(cards);
    m_searchTexts.clear();
    m_searchTexts.reserve(m_cards.size());
    for (const CardRecord &card : m_cards)
        m_searchTexts.append(searchText(card));
    m_shown.clear();
    m_shown.reserve(m_cards.size());
    const QString needle = m_filter.toLower();
    for (int i = int(m_cards.size()) - 1; i >= 0; --i) {
        if (m_searchTexts[i].contains(needle))
            m_shown.append(i);
    }
    endResetModel();
}

void CardRegisterModel::setFilter(const QString &text)
{
    if (text == m_filter)
        return;
    const QString needle = text.toLower();
    // A longer text narrows the rows shown, so only those need a look.
    const bool narrowing = needle.contains(m_filter.toLower());
    QVector<int> shown;
    if (narrowing) {
        for (int i : std::as_const(m_shown)) {
            if (m_searchTexts[i].contains(needle))
                shown.append(i);
        }
    } else {
        shown.reserve(m_cards.size());
        for (int i = int(m_cards.size()) - 1; i >= 0; --i) {
            if (m_searchTexts[i].contains(needle))
                shown.append(i);
        }
    }
    beginResetModel();
    m_filter = text;
    m_shown = std::move(shown);
    endResetModel();
}

QStringList CardRegisterModel::headerTitles() const
{
    QStringList titles;
    for (const char *title : kTitles)
        titles << QString::fromLatin1(title);
    return titles;
}

QStringList CardRegisterModel::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < ColumnCount; ++column)
        texts << text(cardAt(row), column);
    return texts;
}

int CardRegisterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int CardRegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString CardRegisterModel::text(const CardRecord &card, int column) const
{
    const bool reader = card.kind == CardKind::ReaderCard;
    switch (column) {
    case Date:
        return card.when.date().toString(QStringLiteral("yyyy-MM-dd"));
    case Time:
        return card.when.time().toString(QStringLiteral("HH:mm:ss"));
    case Kind:
        return cardregister::kindText(card.kind);
    case SystemCode:
        return QString::number(card.systemCode);
    case CardNumber:
        return QString::number(card.cardNumber);
    case Index:
        return QString::number(card.index);
    case Holder:
        return reader ? QString() : QString::number(card.holderNumber);
    case Surname:
        return card.surname;
    case Name:
        return card.name;
    case Group:
        return card.group;
    case Reader:
        return reader ? QString::number(card.readerNumber) : QString();
    case ReaderName:
        return card.readerName;
    case Mode:
        return card.mode;
    case Role:
        return card.role;
    case VerificationColumn:
        return card.codeRead.isEmpty()
                   ? cardregister::verificationText(card.verification)
                   : cardregister::verificationText(card.verification) + QLatin1Char(' ') + card.codeRead;
    }
    return {};
}

QVariant CardRegisterModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return text(cardAt(index.row()), index.column());
}

QVariant CardRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kTitles[section]);
}
