/*
 * Turns the stale lists into three outputs that share one wording: short texts for the window, CSV
 * rows and an HTML page. readersDenied orders the readers that cards open against the tables.
 * readerNames, deniedOpeningLines, holderNow and whatToDo build the texts that addCsvRecords and
 * reportHtml both reuse, so a change of wording reaches every output at once. Reader numbers run
 * from 1 to ReaderCount and index the per-reader arrays at number minus one.
 */
#include "stale/StaleReport.h"

#include "overview/Wording.h"
#include "platform/csv/CsvWriter.h"

#include <algorithm>
#include <vector>

namespace stale {

namespace {

// An invalid moment, such as a card with no write time, gives an empty cell rather than a
// placeholder. Seconds are kept here, unlike in the page's own date.
QString dateTime(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Escapes the text, so a name holding < or & cannot break the table.
QString cell(const QString &text)
{
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

// Both forms go to wording::counted together with the count it chooses by.
QString cardsCounted(int count)
{
    return wording::counted(count, QStringLiteral("card opens"), QStringLiteral("cards open"));
}

// The readers with cards against the tables, most cards first, then by number.
std::vector<int> readersDenied(const Lists &lists)
{
    // Only readers with at least one denied opening are kept, and they are pushed in ascending
    // number.
    std::vector<int> readers;
    for (int r = 1; r <= ReaderCount; ++r) {
        if (lists.deniedOpenings[size_t(r - 1)] > 0)
            readers.push_back(r);
    }
    // stable_sort keeps that ascending order among equal counts. With 5 at reader 3, 12 at reader
    // 7 and 5 at reader 9, the result is 7, 3, 9.
    std::stable_sort(readers.begin(), readers.end(), [&](int a, int b) {
        return lists.deniedOpenings[size_t(a - 1)] > lists.deniedOpenings[size_t(b - 1)];
    });
    return readers;
}

} // namespace

QString readerNames(const Rights &readers, const RightsOverview &now)
{
    QStringList names;
    for (int r = 1; r <= ReaderCount; ++r) {
        if (readers[size_t(r - 1)])
            names.append(QStringLiteral("%1 %2").arg(r).arg(now.readerName(r)));
    }
    // An empty set reads "none"; the rewrite table avoids this by checking any() before calling.
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QStringList deniedOpeningLines(const Lists &lists, const RightsOverview &now)
{
    QStringList lines;
    for (int r : readersDenied(lists))
        lines.append(QStringLiteral("reader %1 %2: %3 it that the tables deny")
                         .arg(r)
                         .arg(now.readerName(r), cardsCounted(lists.deniedOpenings[size_t(r - 1)])));
    return lines;
}

QString holderNow(const GoneCard &card)
{
    return card.removed() ? QStringLiteral("removed") : wording::personName(card.nowSurname, card.nowName);
}

// A removed user leaves only the withdrawal card. Otherwise the number now belongs to someone
// else, so a duplicate above this card's index is offered as well.
QString whatToDo(const GoneCard &card)
{
    const QString withdrawal =
        QStringLiteral("hold a withdrawal card of number %1 to each reader it opens").arg(card.number);
    if (card.removed())
        return QStringLiteral("No user has number %1: %2.").arg(card.number).arg(withdrawal);
    // The two-argument arg puts the current holder in both places that hold %2 and the withdrawal
    // text in %3. A card with index 2 asks for index 3 or higher.
    return QStringLiteral("Number %1 is now %2's: %3, or write %2 a duplicate (index %4 or higher) so that "
                          "the readers take this card for a lost one.")
        .arg(card.number)
        .arg(holderNow(card), withdrawal)
        .arg(card.index + 1);
}

QStringList csvHeader()
{
    return {QStringLiteral("AS_OF"),
            QStringLiteral("LIST"),
            QStringLiteral("NUMBER"),
            QStringLiteral("SURNAME"),
            QStringLiteral("NAME"),
            QStringLiteral("GROUP_NOW"),
            QStringLiteral("GROUP_ON_CARD"),
            QStringLiteral("WRITTEN"),
            QStringLiteral("CARD_INDEX"),
            QStringLiteral("OPENS_BUT_SHOULD_NOT"),
            QStringLiteral("SHOULD_OPEN_BUT_DOES_NOT"),
            QStringLiteral("CARDS"),
            QStringLiteral("WHAT_TO_DO")};
}

// Writes the header first, so each call starts a complete table. Every row has the header's 13
// fields, left empty where a list has no value.
void addCsvRecords(const Lists &lists, const RightsOverview &now, const QDateTime &asOf, csv::Writer &writer)
{
    const QString at = dateTime(asOf);
    writer.add(csvHeader());
    for (int r : readersDenied(lists)) {
        // A reader row repeats the reader number under OPENS_BUT_SHOULD_NOT, puts the denied count
        // under CARDS and puts the reader's name under NAME.
        writer.add({at, QStringLiteral("reader"), QString::number(r), QString(), now.readerName(r), QString(),
                    QString(), QString(), QString(), QString::number(r), QString(),
                    QString::number(lists.deniedOpenings[size_t(r - 1)]), QString()});
    }
    for (const StaleHolder &holder : lists.holders) {
        writer.add({at, QStringLiteral("rewrite"), QString::number(holder.number), holder.surname,
                    holder.name, holder.groupNow, holder.groupOnCard, dateTime(holder.written),
                    QString::number(holder.index), readerRanges(holder.opensDenied),
                    readerRanges(holder.missing), QString(), QStringLiteral("Write the card again")});
    }
    for (const GoneCard &card : lists.gone) {
        // For a gone card, GROUP_NOW carries the current holder's name, or stays empty when the
        // user is removed.
        writer.add({at, QStringLiteral("gone"), QString::number(card.number), card.surname, card.name,
                    card.removed() ? QString() : holderNow(card), card.groupOnCard, dateTime(card.written),
                    QString::number(card.index), readerRanges(card.opens), QString(), QString(),
                    whatToDo(card)});
    }
}

QString reportHtml(const Lists &lists, const RightsOverview &now, int systemCode, const QDateTime &when)
{
    QString page;
    page += QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>").arg(Title);
    // The date here stops at minutes, while table cells use dateTime with seconds.
    page += QStringLiteral("<p>Date: %1<br>System code: %2<br>Holders whose card differs from the tables: %3"
                           "<br>Cards of people who are gone: %4</p>")
                .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                .arg(systemCode)
                .arg(lists.holders.size())
                .arg(lists.gone.size());
    if (!lists.note.isEmpty())
        page += QStringLiteral("<p><b>%1</b></p>").arg(lists.note.toHtmlEscaped());
    const QStringList counts = deniedOpeningLines(lists, now);
    // The whole section is left out when no reader is opened against the tables.
    if (!counts.isEmpty()) {
        page += QStringLiteral("<h2>Readers opened against the tables</h2><ul>");
        for (const QString &line : counts)
            page += QStringLiteral("<li>%1</li>").arg(line.toHtmlEscaped());
        page += QStringLiteral("</ul>");
    }
    // One opening tag serves both tables, so they print alike.
    const QString table =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    page +=
        QStringLiteral("<h2>Cards to rewrite</h2>") + table +
        QStringLiteral("<tr><th>Number</th><th>Surname and name</th><th>Group now</th><th>Group on card</th>"
                       "<th>Written</th><th>Opens but should not</th><th>Should open but does not</th></tr>");
    for (const StaleHolder &holder : lists.holders) {
        page += QStringLiteral("<tr>") + cell(QString::number(holder.number)) +
                cell(wording::personName(holder.surname, holder.name)) + cell(holder.groupNow) +
                cell(holder.groupOnCard) + cell(dateTime(holder.written)) +
                cell(holder.opensDenied.any() ? readerNames(holder.opensDenied, now) : QString()) +
                cell(holder.missing.any() ? readerNames(holder.missing, now) : QString()) +
                QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<h2>Cards of people who are gone</h2>") + table +
            QStringLiteral("<tr><th>Number</th><th>Holder on the card</th><th>Number now</th><th>Written</th>"
                           "<th>Opens</th><th>What to do</th></tr>");
    for (const GoneCard &card : lists.gone) {
        // Unlike the rewrite table, the Opens cell calls readerNames directly, so a gone card that
        // opens no reader shows "none".
        page += QStringLiteral("<tr>") + cell(QString::number(card.number)) +
                cell(wording::personName(card.surname, card.name)) + cell(holderNow(card)) +
                cell(dateTime(card.written)) + cell(readerNames(card.opens, now)) + cell(whatToDo(card)) +
                QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table></body></html>");
    return page;
}

} // namespace stale
