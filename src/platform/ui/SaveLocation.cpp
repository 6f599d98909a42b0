/*
 * Keeps the folder of the last hand save in a process-wide string. suggestedFolder uses it only
 * while it still exists, then falls back to the documents folder, then home. confirmSaved records
 * the folder before showing the path. savePdfChosen fixes the extension and writes under a wait
 * cursor before confirming.
 */
#include "platform/ui/SaveLocation.h"

#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

namespace savelocation {
namespace {

QString &lastFolder()
{
    // Empty until the first remember, so the first suggestion of a run takes the documents folder.
    static QString folder;
    return folder;
}

// The box names a file, so its text is made here, as the backup's are.
QString savedText(const QString &what, const QString &savedPath)
{
    return QStringLiteral("%1 saved to\n%2").arg(what, QDir::toNativeSeparators(savedPath));
}

} // namespace

QString suggestedFolder()
{
    QString folder = lastFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

QString suggestedPath(const QString &fileName)
{
    return QDir(suggestedFolder()).filePath(fileName);
}

void remember(const QString &savedPath)
{
    // Keeps only the folder: "/home/a/x.pdf" gives "/home/a". A relative path resolves against the
    // working directory.
    lastFolder() = QFileInfo(savedPath).absolutePath();
}

void confirmSaved(const QString &what, const QString &savedPath, const QString &caption)
{
    remember(savedPath);
    ShowMessage(savedText(what, savedPath), caption);
}

void savePdfChosen(QString path, const QString &what, const std::function<void(const QString &)> &write)
{
    // Case-insensitive, so "Report.PDF" is kept as it is and "report" becomes "report.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor even when write throws. In that case confirmSaved is
        // skipped, so no folder is remembered and no box appears.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        write(path);
    }
    confirmSaved(what, path, QStringLiteral("Save as PDF"));
}

} // namespace savelocation
