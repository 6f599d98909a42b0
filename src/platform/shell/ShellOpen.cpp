/*
 * Routes every desktop "open" through ShellOpen. An opener installed with setShellOpener receives
 * the address and show mode; otherwise the desktop's URL handler opens the address. The help URLs
 * are built here: the page's installed HTML copy beside the program's bin folder when that file
 * exists, and the help file in the working directory when it does not.
 */
#include "platform/shell/ShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
ShellOpener &currentOpener()
{
    // Function-local static, empty until setShellOpener fills it. An empty std::function tests
    // false in ShellOpen, which then falls through to the desktop.
    static ShellOpener opener;
    return opener;
}
} // namespace

void ShellOpen(const QUrl &address, ShellShowMode showMode)
{
    if (const ShellOpener &opener = currentOpener()) {
        opener({address, showMode});
        return;
    }
    // The desktop picks the window size of the viewer it starts; the show mode cannot be passed on.
    QDesktopServices::openUrl(address);
}

QUrl HelpFileUrl()
{
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("gatrix.chm")));
}

void OpenHelpFile()
{
    ShellOpen(HelpFileUrl(), ShellShowMode::Maximised);
}

QUrl HelpPageUrl(const QString &page)
{
    // applicationDirPath is the executable's folder, so a program in /usr/bin looks for
    // /usr/share/doc/dorvane/<page>. cleanPath below drops the "..".
    const QString html = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../share/doc/dorvane/") + page);
    if (QFileInfo(html).isFile())
        return QUrl::fromLocalFile(QDir::cleanPath(html));
    return HelpFileUrl();
}

void OpenHelpPage(const QString &page)
{
    ShellOpen(HelpPageUrl(page), ShellShowMode::Normal);
}

ShellOpener setShellOpener(ShellOpener replacement)
{
    // The next line overwrites the moved-from opener, so its state after the move does not matter.
    ShellOpener previous = std::move(currentOpener());
    currentOpener() = std::move(replacement);
    return previous;
}
