/*
 * Renders a RightsOverview as one HTML page for printing or PDF. html() writes the heading and the
 * counts, a table of the groups and a table of the readers that exist, and, when byCards is given,
 * a section built by deniedByCards(). Text taken from the tables passes through cell(), which
 * escapes it.
 */
#include "overview/RightsReport.h"

#include "overview/CardsOutThere.h"
#include "overview/RightsOverview.h"

namespace rightsreport {

namespace {
QString cell(const QString &text)
{
    // Escaping keeps a group or reader name that contains < or & from being read as markup.
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}
// The cells where cards out there open a reader that the tables deny.
QString deniedByCards(const RightsOverview &overview, const DeniedByCards &byCards)
{
    QString part = QStringLiteral("<h2>Readers the cards out there open against the tables</h2>");
    if (!byCards.note.isEmpty())
        part += QStringLiteral("<p><b>%1</b></p>").arg(byCards.note.toHtmlEscaped());
    QString rows;
    for (int group = 0; group < overview.groupCount(); ++group) {
        for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader) {
            // at() gives the number of cards for that cell; zero skips it. Rows therefore follow
            // the groups in table order, with readers ascending within each group.
            if (const int cards = byCards.at(group, reader))
                rows += QStringLiteral("<tr>") + cell(overview.group(group).name) +
                        cell(QStringLiteral("%1 %2").arg(reader).arg(overview.readerName(reader))) +
                        cell(QString::number(cards)) + QStringLiteral("</tr>");
        }
    }
    for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader) {
        // Cards of people who are gone have no group; they are listed after all the groups, one
        // row per reader, from gone[reader - 1].
        if (const int cards = byCards.gone[size_t(reader - 1)])
            rows += QStringLiteral("<tr>") + cell(QStringLiteral("(people who are gone)")) +
                    cell(QStringLiteral("%1 %2").arg(reader).arg(overview.readerName(reader))) +
                    cell(QString::number(cards)) + QStringLiteral("</tr>");
    }
    // When there are no rows at all, a sentence replaces an empty table.
    if (rows.isEmpty())
        return part + QStringLiteral("<p>No card out there opens a reader that the tables deny.</p>");
    return part + QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                                 "<tr><th>Group</th><th>Reader</th><th>Cards</th></tr>") +
           rows + QStringLiteral("</table>");
}

} // namespace

QString html(const RightsOverview &overview, int systemCode, const QDateTime &when, const DeniedByCards *byCards)
{
    QString page;
    // An estimate of about 128 characters per group row and per reader row, plus 1024 for the
    // rest, to avoid regrowing: 10 groups give 128 * 106 + 1024 = 14592.
    page.reserve(128 * (overview.groupCount() + RightsOverview::ReaderCount) + 1024);
    // The title shows which view the report comes from, matching the window's title.
    const QString &title = byCards ? TitleByCards : Title;
    page += QStringLiteral("<html><head><title>%1</title></head><body>").arg(title);
    page += QStringLiteral("<h1>%1</h1>").arg(title);
    page += QStringLiteral("<p>Date: %1<br>System code: %2<br>Groups: %3, users: %4, readers: %5</p>")
                .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                .arg(systemCode)
                .arg(overview.groupCount())
                .arg(overview.userCount())
                .arg(overview.readersPresent());
    // This line appears only when some user has no group.
    if (overview.usersWithoutGroup() > 0)
        page += QStringLiteral("<p>Users of no group (they may pass no reader): %1</p>")
                    .arg(overview.usersWithoutGroup());

    page += QStringLiteral(
        "<h2>Groups</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
        "<tr><th>Group</th><th>Users</th><th>Readers it may pass</th></tr>");
    for (int index = 0; index < overview.groupCount(); ++index) {
        const RightsOverview::Group &group = overview.group(index);
        const QString readers = readerRanges(group.rights);
        // The users count comes from the lists that assignUsers fills; a group that grants no
        // reader shows "none" rather than an empty cell.
        page += QStringLiteral("<tr>") + cell(group.name) + cell(QString::number(group.users.size())) +
                cell(readers.isEmpty() ? QStringLiteral("none") : readers) + QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table>");

    page += QStringLiteral("<h2>Readers</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>Reader</th><th>Name</th><th>Groups that grant it</th></tr>");
    for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader) {
        // Only readers that have a row in the readers table are listed, so a reader number that a
        // group grants can still be missing here.
        if (!overview.readerPresent(reader))
            continue;
        page += QStringLiteral("<tr>") + cell(QString::number(reader)) + cell(overview.readerName(reader)) +
                cell(QString::number(overview.groupsGranting(reader).size())) + QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table>");
    if (byCards)
        page += deniedByCards(overview, *byCards);
    page += QStringLiteral("</body></html>");
    return page;
}

} // namespace rightsreport
