/*
 * Shows a CardRegisterSnapshot as a flat table. setSnapshot and setFilter rebuild m_shown, the
 * snapshot indexes on display, inside a model reset. cardAt maps a view row through m_shown to a
 * card and keeps the last one decoded, because a view asks for each row once per column. text
 * turns a card into one column's string, shared by data and rowTexts.
 */
#include "register/CardRegisterModel.h"

#include "platform/base/PlatformError.h"
#include "register/CardRegisterTable.h"

namespace {

// The order here is both the column number and the index into kTitles, which ColumnCount sizes, so
// a new column needs its title at the same place.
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
    OutcomeColumn,
    ColumnCount
};

const char *const kTitles[ColumnCount] = {"Date",   "Time",        "Kind",    "System code", "Card number",
                                          "Index",  "Holder",      "Surname", "Name",        "Group",
                                          "Reader", "Reader name", "Mode",    "Operator",    "Verification",
                                          "Outcome"};

} // namespace

CardRegisterModel::CardRegisterModel(QObject *parent) : QAbstractTableModel(parent) {}

void CardRegisterModel::setSnapshot(CardRegisterSnapshot snapshot)
{
    beginResetModel();
    m_snapshot = std::move(snapshot);
    // The cached card and the remembered filter answers index the old snapshot, so both are
    // dropped; -1 makes the next cardAt read again.
    m_cachedIndex = -1;
    m_recent.clear();
    m_shown = m_snapshot.matching(m_filter);
    endResetModel();
}

void CardRegisterModel::setFilter(const QString &text)
{
    if (text == m_filter)
        return;
    // Keys are lower-cased, so "Kow" reuses the rows stored for "kow".
    constexpr int kRecentTexts = 32;
    const QString key = text.toLower();
    QVector<int> shown;
    if (const auto recent = m_recent.constFind(key); recent != m_recent.constEnd()) {
        shown = *recent;
    } else {
        // A longer text narrows the rows shown, so only those need a look.
        const bool narrowing = key.contains(m_filter.toLower());
        shown = m_snapshot.matching(text, narrowing ? &m_shown : nullptr);
        // When 32 texts are held, the whole cache is dropped rather than one entry, which bounds
        // its size.
        if (m_recent.size() >= kRecentTexts)
            m_recent.clear();
        m_recent.insert(key, shown);
    }
    // The new rows are worked out before the reset, so the view never sees a list in the middle of
    // a change.
    beginResetModel();
    m_filter = text;
    m_shown = std::move(shown);
    endResetModel();
}

CardRecord CardRegisterModel::cardAt(int row) const
{
    // row must lie within m_shown. It is not checked here.
    const int index = m_shown[row];
    if (index != m_cachedIndex) {
        m_cached = m_snapshot.card(index);
        m_cachedIndex = index;
    }
    return m_cached;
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
    // Flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int CardRegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString CardRegisterModel::text(const CardRecord &card, int column) const
{
    // A reader card shows its reader number and no holder. Every other card shows its holder and
    // no reader number.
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
        // The code read, when there is one, follows the verification text after a space.
        return card.codeRead.isEmpty()
                   ? cardregister::verificationText(card.verification)
                   : cardregister::verificationText(card.verification) + QLatin1Char(' ') + card.codeRead;
    case OutcomeColumn:
        return cardregister::outcomeText(card.outcome);
    }
    return {};
}

QVariant CardRegisterModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    try {
        // Decoding can throw PlatformError. Its message goes in the first column and the other
        // columns stay blank, so the rest of the list still shows.
        return text(cardAt(index.row()), index.column());
    } catch (const PlatformError &error) {
        return index.column() == 0 ? error.message() : QString(); // a record another program spoilt
    }
}

QVariant CardRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kTitles[section]);
}
