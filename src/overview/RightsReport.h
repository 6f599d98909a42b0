#pragma once

#include <QDateTime>
#include <QString>

class RightsOverview;
struct DeniedByCards;

// The rights overview as a printable report: the title, the date and the installation's system
// code, then every group with its number of users and the readers it may pass, then the readers.
namespace rightsreport {

inline const QString Title = QStringLiteral("Rights overview by the tables");
inline const QString TitleByCards = QStringLiteral("Rights overview by the cards out there");

// byCards, when given, makes the report of the view "by the cards out there": the same, followed by
// the readers that the cards out there open against the tables, group by group.
QString html(const RightsOverview &overview, int systemCode, const QDateTime &when,
             const DeniedByCards *byCards = nullptr);

} // namespace rightsreport
