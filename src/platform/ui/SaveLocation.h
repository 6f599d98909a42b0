#pragma once

#include <QString>
#include <functional>

// Where a file the operator saves by hand (export, PDF, backup) is first offered: the folder of the
// last such save in this run, or the desktop's documents folder the first time; never the hidden
// data folder the menu entry starts the program in.
namespace savelocation {

// The folder offered, and the suggested path for a file of this name in it.
QString suggestedFolder();
QString suggestedPath(const QString &fileName);
// Remembers the folder of a file just saved, for the next suggestion.
void remember(const QString &savedPath);
// Tells the operator where the file went ("... saved to <path>"), and remembers its folder.
void confirmSaved(const QString &what, const QString &savedPath, const QString &caption);
// A PDF the operator chose the path of: ".pdf" added when the name lacks it, write(path) under the
// wait cursor, then confirmSaved with the caption "Save as PDF".
void savePdfChosen(QString path, const QString &what, const std::function<void(const QString &)> &write);

} // namespace savelocation
