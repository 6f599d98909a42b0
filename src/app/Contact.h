#pragma once

#include <QString>
#include <QUrl>

// The maker's contact details, shown in the About window and on the Setting page and handed to the
// desktop. They are kept here and nowhere else.
namespace Contact {

inline QString webHost()
{
    return QStringLiteral("www.dorvane.example");
}

inline QString webAddress()
{
    return QStringLiteral("http://") + webHost();
}

// The download page of the program's updates.
inline QUrl downloadPage()
{
    QUrl url(webAddress() + QStringLiteral("/index.php"));
    url.setQuery(QStringLiteral("option=com_phocadownload&view=section&id=1&Itemid=18"));
    return url;
}

inline QString mailAddress()
{
    return QStringLiteral("support@dorvane.example");
}

inline QUrl mailUrl()
{
    return QUrl(QStringLiteral("mailto:") + mailAddress());
}

inline QString postalAddress()
{
    return QStringLiteral("Dorvane, 12 Example Street, Exampleton");
}

inline QString telephone()
{
    return QStringLiteral("tel. +1 202 555 0147");
}

} // namespace Contact
