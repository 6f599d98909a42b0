#include "platform/shell/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>

namespace {
ShellOpener &currentOpener()
{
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

ShellOpener setShellOpener(ShellOpener replacement)
{
    ShellOpener previous = std::move(currentOpener());
    currentOpener() = std::move(replacement);
    return previous;
}
