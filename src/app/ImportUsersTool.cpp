/*
 * Adds the Tools menu item that imports users from a CSV file, and runs that import. The item asks
 * for a file starting in the form's working directory. importUsersFrom previews the file against
 * form.Table1 and the group names from form.Table3, then opens ImportWindow. The window calls back
 * into the form for the number check, and before storing it calls back for an automatic backup of
 * osoby.dbf and osoby.dbt.
 */
#include "app/ImportUsersTool.h"

#include "app/TForm1.h"
#include "backup/AutomaticBackup.h"
#include "exchange/ImportWindow.h"
#include "exchange/UserImport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

void addImportUsersItem(QMenu &menu, TForm1 &form)
{
    QAction *item = menu.addAction(QStringLiteral("&Import users..."));
    item->setObjectName(QStringLiteral("ImportUsers"));
    item->setToolTip(
        QStringLiteral("Add users from a CSV file with the columns SURNAME, NAME, GROUP and INFO"));
    // A cancelled dialog gives an empty path, which importUsersFrom turns into no action.
    QObject::connect(item, &QAction::triggered, &form, guarded([&form] {
                         importUsersFrom(form,
                                         QFileDialog::getOpenFileName(
                                             &form, QStringLiteral("Import users"), form.workingDirectory(),
                                             QStringLiteral("CSV files (*.csv *.txt);;All files (*)")));
                     }));
}

void importUsersFrom(TForm1 &form, const QString &path)
{
    if (path.isEmpty())
        return;
    const exchange::ImportPreview preview = exchange::previewUserImportFile(
        path, *form.Table1, exchange::groupNames(*form.Table3), form.NewUserNumberCheck());
    ImportWindow window(*form.Table1, preview, path, &form);
    // Asked again each time the window calls it, so the window sees the form's current check
    // rather than the one the preview was built with.
    window.numberCheck = [&form] { return form.NewUserNumberCheck(); };
    window.beforeStore = [&form] {
        try {
            // An import adds users and changes nothing else.
            const QString archive = backup::takeAutomaticBackup(
                form.workingDirectory(), {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt")});
            // The note names the archive with the platform's native separators, so it reads as a
            // normal file path.
            return QStringLiteral("The users as they were before are in\n%1").arg(QDir::toNativeSeparators(archive));
        } catch (const PlatformError &error) {
            // Rethrown with an import-specific lead line, so the window receives a PlatformError
            // saying the users were not imported, followed by the backup's own message.
            throw PlatformError(
                QStringLiteral("The users were not imported: the automatic backup before it failed.\n%1")
                    .arg(error.message()));
        }
    };
    // Both lambdas capture form by reference, which stays valid because they live only as long as
    // this window.
    window.exec();
}
