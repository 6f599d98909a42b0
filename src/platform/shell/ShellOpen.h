#pragma once

#include <QUrl>
#include <functional>

// The desktop's "open" of a document or address (help file, download page, mail address).
// The result is ignored: whatever the desktop shows on failure is all the operator sees.
enum class ShellShowMode { Normal, Maximised };

struct ShellRequest {
    QUrl address;
    ShellShowMode showMode = ShellShowMode::Normal;
};

void ShellOpen(const QUrl &address, ShellShowMode showMode);

// The help file "gatrix.chm", looked up in the working directory at the moment of the call.
QUrl HelpFileUrl();

// "Help" > "Help file": opens the help file, its window maximised.
void OpenHelpFile();

// One page of the help (e.g. "register.html"): the installed HTML copy of the help file's pages
// (share/doc/dorvane beside the program's bin folder), which a browser opens at that page; the help
// file itself when the copy is missing.
QUrl HelpPageUrl(const QString &page);
void OpenHelpPage(const QString &page);

// Tests install an opener that records the request instead of starting a viewer; empty restores
// the desktop's. Returns the previous one.
using ShellOpener = std::function<void(const ShellRequest &)>;
ShellOpener setShellOpener(ShellOpener opener);
