#pragma once

#include <QDateTime>
#include <QString>

class RightsOverview;

// The rights overview as a printable report: the title, the date and the installation's system
// code, then every group with its number of users and the readers it may pass, then the readers.
namespace rightsreport {

inline const QString Title = QStringLiteral("Rights overview");

QString html(const RightsOverview &overview, int systemCode, const QDateTime &when);

} // namespace rightsreport
