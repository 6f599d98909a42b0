/*
 * Table model over an ImportPreview: the constructor merges the preview's rows and its problems
 * into one list sorted by line, and data() serves that list, colouring the entries that carry an
 * error. Each entry for a row points into preview.rows, so the preview must stay alive and
 * unchanged as long as the model.
 */
#include "exchange/ImportPreviewModel.h"

#include <QBrush>
#include <QColor>
#include <QSet>

namespace {

// A text in one line of the grid: its line breaks shown as a pilcrow.
QString oneLine(QString text)
{
    // "\r\n" is replaced first; the "\n" pass alone would leave a stray "\r". Example: "a\r\nb"
    // becomes "a ¶ b".
    return text.replace(QLatin1String("\r\n"), QStringLiteral(" ¶ "))
        .replace(QLatin1Char('\n'), QStringLiteral(" ¶ "));
}

} // namespace

ImportPreviewModel::ImportPreviewModel(const exchange::ImportPreview &preview, QObject *parent)
    : QAbstractTableModel(parent)
{
    QSet<int> rowLines;
    for (const exchange::ImportRow &row : preview.rows) {
        // A row's own errors are joined with spaces into one cell.
        m_shown.append({row.line, &row, row.errors.join(QLatin1Char(' '))});
        rowLines.insert(row.line);
    }
    for (const exchange::ImportProblem &problem : preview.problems) {
        // A problem on a line that already has a row is not shown; only problems without a row of
        // their own become entries.
        if (!rowLines.contains(problem.line))
            m_shown.append({problem.line, nullptr, problem.text});
    }
    // Stable sort: entries with the same line keep the order in which they were added.
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [](const Shown &a, const Shown &b) { return a.line < b.line; });
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool ImportPreviewModel::hasError(int row) const
{
    // row must be a valid index into m_shown; it is not checked.
    return !m_shown[row].errors.isEmpty();
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Shown &shown = m_shown[index.row()];
    // The warning colours apply to every column of an entry with an error.
    if (role == Qt::BackgroundRole)
        return shown.errors.isEmpty() ? QVariant() : QBrush(QColor(255, 214, 214));
    if (role == Qt::ForegroundRole)
        return shown.errors.isEmpty() ? QVariant() : QBrush(QColor(120, 0, 0));
    // The full error text is also the tooltip, for cells too narrow to show it.
    if (role == Qt::ToolTipRole && index.column() == Errors)
        return shown.errors;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Line:
        return shown.line;
    case Errors:
        return shown.errors;
    default:
        break;
    }
    // An entry for an error of the file itself has only its line and error text.
    if (!shown.row)
        return {};
    switch (index.column()) {
    case Number:
        return shown.row->number;
    case Surname:
        return oneLine(shown.row->surname);
    case Name:
        return oneLine(shown.row->name);
    case Group:
        return oneLine(shown.row->group);
    case Info:
        return oneLine(shown.row->info);
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // section indexes the titles directly, so it must be below ColumnCount; the Info column is
    // titled "Note".
    static const char *const kTitles[ColumnCount] = {"Line",  "Number", "Surname", "Name",
                                                     "Group", "Note",   "Error"};
    return QString::fromLatin1(kTitles[section]);
}
