/*
 * Table model that shows either the holders list or the gone list of a stale::Lists, read through
 * pointers that the window sets and clears. setLists() builds one folded search text per entry.
 * The filter keeps the ascending indices of the matching entries in m_shown, and every row maps
 * through it to an entry. Every gone card row is coloured. A holder row is coloured and bold when
 * its card opens a reader the tables deny.
 */
#include "stale/StaleListModel.h"

#include "platform/base/TextFold.h"
#include "overview/Wording.h"
#include "stale/StaleReport.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// Each array's length is the column count, and its order follows the cases in text().
const char *const kHolderTitles[] = {"Number",
                                     "Surname and name",
                                     "Group now",
                                     "Group on card",
                                     "Written",
                                     "Opens but should not",
                                     "Should open but does not"};
const char *const kGoneTitles[] = {"Number", "Holder on the card", "Number now", "Written",
                                   "Opens",  "What to do"};

QString written(const QDateTime &when)
{
    // An invalid time gives an empty cell.
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

} // namespace

StaleListModel::StaleListModel(List list, QObject *parent) : QAbstractTableModel(parent), m_list(list) {}

void StaleListModel::setLists(const stale::Lists *lists, const RightsOverview *now)
{
    beginResetModel();
    // Both pointers or neither: a missing one leaves the model empty and every row detached.
    m_lists = lists && now ? lists : nullptr;
    m_now = m_lists ? now : nullptr;
    m_search.clear();
    if (m_lists) {
        const auto add = [&](qint64 number, const QString &surname, const QString &name,
                             const QString &group1, const QString &group2) {
            // The number comes first, then four folded texts, each after a newline, so a filter
            // typed on one line cannot match across two fields.
            QString search = QString::number(number);
            for (const QString *part : {&surname, &name, &group1, &group2}) {
                search += QLatin1Char('\n');
                textfold::appendFolded(*part, search);
            }
            m_search.push_back(std::move(search));
        };
        if (m_list == List::Holders) {
            m_search.reserve(m_lists->holders.size());
            for (const stale::StaleHolder &h : m_lists->holders)
                add(h.number, h.surname, h.name, h.groupNow, h.groupOnCard);
        } else {
            m_search.reserve(m_lists->gone.size());
            for (const stale::GoneCard &g : m_lists->gone)
                add(g.number, g.surname, g.name, g.nowSurname + QLatin1Char(' ') + g.nowName, g.groupOnCard);
        }
    }
    applyFilter();
    endResetModel();
}

void StaleListModel::setFilter(const QString &text)
{
    // The filter is trimmed and folded like the search texts. When the result is unchanged, the
    // model is not reset, so typing a trailing space keeps the selection.
    const QString folded = textfold::fold(text.trimmed());
    if (folded == m_filter)
        return;
    beginResetModel();
    m_filter = folded;
    applyFilter();
    endResetModel();
}

void StaleListModel::applyFilter()
{
    m_shown.clear();
    m_shown.reserve(m_search.size());
    for (size_t i = 0; i < m_search.size(); ++i) {
        // An empty filter shows every entry. A match is any substring, parts of the number
        // included: "10" shows 1042 and 310.
        if (m_filter.isEmpty() || m_search[i].contains(m_filter))
            m_shown.push_back(int(i));
    }
}

int StaleListModel::rowOf(int entry) const
{
    // The binary search holds because applyFilter() appends indices in ascending order; a hidden
    // or unknown entry gives -1.
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), entry);
    return found != m_shown.end() && *found == entry ? int(found - m_shown.begin()) : -1;
}

int StaleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int StaleListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_list == List::Holders ? int(std::size(kHolderTitles)) : int(std::size(kGoneTitles));
}

qint64 StaleListModel::numberAt(int row) const
{
    const int entry = entryAt(row);
    return m_list == List::Holders ? m_lists->holders[size_t(entry)].number
                                   : m_lists->gone[size_t(entry)].number;
}

QString StaleListModel::text(int entry, int column) const
{
    if (m_list == List::Holders) {
        const stale::StaleHolder &h = m_lists->holders[size_t(entry)];
        switch (column) {
        case 0:
            return QString::number(h.number);
        case 1:
            return wording::personName(h.surname, h.name);
        case 2:
            return h.groupNow;
        case 3:
            return h.groupOnCard;
        case 4:
            return written(h.written);
        case 5:
            // Empty when no reader is in the set.
            return h.opensDenied.any() ? stale::readerNames(h.opensDenied, *m_now) : QString();
        case 6:
            return h.missing.any() ? stale::readerNames(h.missing, *m_now) : QString();
        default:
            return {};
        }
    }
    const stale::GoneCard &g = m_lists->gone[size_t(entry)];
    switch (column) {
    case 0:
        return QString::number(g.number);
    case 1:
        return wording::personName(g.surname, g.name);
    case 2:
        return stale::holderNow(g);
    case 3:
        return written(g.written);
    case 4:
        return stale::readerNames(g.opens, *m_now);
    case 5:
        return stale::whatToDo(g);
    default:
        return {};
    }
}

QVariant StaleListModel::data(const QModelIndex &index, int role) const
{
    // No rows are served after the lists have been detached or for a row past the filtered count.
    if (!m_lists || !index.isValid() || index.row() >= rowCount())
        return {};
    const int entry = entryAt(index.row());
    // Every gone card counts as opening, so every gone row is coloured, and only holder rows are
    // made bold.
    const bool opens = m_list == List::Gone || m_lists->holders[size_t(entry)].opensDenied.any();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(entry, index.column());
    case Qt::FontRole:
        if (opens && m_list == List::Holders) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        return opens ? QBrush(QColor(0xf8, 0xd7, 0xd3)) : QVariant();
    case Qt::ForegroundRole:
        return opens ? QBrush(QColor(0x5c, 0x0a, 0x0a)) : QVariant();
    default:
        return {};
    }
}

QVariant StaleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QStringList titles = headerTitles();
    // Sections past the titles get no title.
    return section < titles.size() ? QVariant(titles[section]) : QVariant();
}

QStringList StaleListModel::headerTitles() const
{
    QStringList titles;
    if (m_list == List::Holders) {
        for (const char *title : kHolderTitles)
            titles.append(QString::fromLatin1(title));
    } else {
        for (const char *title : kGoneTitles)
            titles.append(QString::fromLatin1(title));
    }
    return titles;
}
