// "Tools" > "Back up tables..." and "Restore tables...", and the automatic backup taken before a
// group's "Remove" rewrites its users.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "backup/ArchiveNames.h"
#include "backup/AutomaticBackup.h"
#include "backup/ProgramFiles.h"
#include "backup/TableBackup.h"
#include "backup/TableRestore.h"
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SaveLocation.h"
#include "records/GroupsPage.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

namespace {

const QString BackUpCaption = QStringLiteral("Back up tables");
const QString RestoreCaption = QStringLiteral("Restore tables");
const QString ArchiveFilter = QStringLiteral("Backups (*.tar);;All files (*)");

enum RestoreChoice { Cancel, Restore };

// The boxes' texts name files, so they are made here; the help's message page quotes them.
QString backedUpText(const backup::BackupResult &result)
{
    return QStringLiteral("The tables were backed up and checked: %1 files in\n%2")
        .arg(result.files.size())
        .arg(QDir::toNativeSeparators(result.archivePath));
}

QString restoreQuestion(const QStringList &files, const QString &archivePath)
{
    QString question = QStringLiteral(
                           "Replace the tables with the %1 files of\n%2?\nThe current tables are backed up "
                           "into the backups folder first.")
                           .arg(files.size())
                           .arg(QDir::toNativeSeparators(archivePath));
    if (files.contains(backup::RegisterName))
        question += QStringLiteral("\nThe card register is not rolled back: the cards it records that the "
                                   "archive's register lacks are kept.");
    return question;
}

QString restoredText(const backup::RestoreResult &result, const QString &archivePath)
{
    QString text = QStringLiteral("The tables were restored: %1 files from\n%2")
                       .arg(result.files.size())
                       .arg(QDir::toNativeSeparators(archivePath));
    if (result.registerCardsKept > 0)
        text += QStringLiteral("\nThe card register keeps %1 cards written since that backup.")
                    .arg(result.registerCardsKept);
    if (!result.automaticBackupPath.isEmpty())
        text += QStringLiteral("\nThe tables as they were before are in\n%1")
                    .arg(QDir::toNativeSeparators(result.automaticBackupPath));
    return text;
}

// The tables the window holds open, the users table last: reopened in this order, the Users page's
// group selector moves the groups table to the first user's group.
QList<Table *> openTablesOf(QObject *window, Table *users)
{
    QList<Table *> tables;
    for (Table *table : window->findChildren<Table *>())
        if (table->isOpen() && table != users)
            tables.append(table);
    if (users->isOpen())
        tables.append(users);
    return tables;
}

void closeAll(const QList<Table *> &tables)
{
    for (Table *table : tables)
        table->close();
}

void openAll(const QList<Table *> &tables)
{
    for (Table *table : tables)
        table->open();
}

} // namespace

void ToolsMenu::addBackupTools()
{
    BackUpTables = m_menu->addAction(QStringLiteral("&Back up tables..."));
    BackUpTables->setObjectName(QStringLiteral("BackUpTables"));
    BackUpTables->setToolTip(QStringLiteral("Write every table into one checked archive file"));
    RestoreTables = m_menu->addAction(QStringLiteral("Re&store tables..."));
    RestoreTables->setObjectName(QStringLiteral("RestoreTables"));
    RestoreTables->setToolTip(QStringLiteral("Replace the tables with those of an archive (administrator)"));
    connect(BackUpTables, &QAction::triggered, this, guarded([this] { BackUpTablesClick(); }));
    connect(RestoreTables, &QAction::triggered, this, guarded([this] { RestoreTablesClick(); }));
    // The role is known only after the login, so the item follows it whenever the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { RestoreTables->setVisible(!m_form.isUserRole()); });
}

void ToolsMenu::addBackupHooks()
{
    m_form.groupsPage->beforeManyChanges = [this] {
        try {
            // Remove rewrites users and groups, never the card register.
            backup::takeAutomaticBackup(m_form.workingDirectory(),
                                        {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt"),
                                         QStringLiteral("grupa.dbf"), QStringLiteral("grupa.dbt")});
        } catch (const PlatformError &error) {
            throw PlatformError(QStringLiteral("The group was not removed: the automatic backup before it "
                                               "failed.\n%1")
                                    .arg(error.message()));
        }
    };
}

void ToolsMenu::BackUpTablesClick()
{
    // Offered where the operator saved last, or in the documents folder: the working directory
    // may be a hidden data folder (the automatic backups keep to its backups folder).
    const QString folder = savelocation::suggestedFolder();
    const QString suggested = backup::nextArchivePath(folder, false, QDateTime::currentDateTime());
    // The dialog does not offer to replace a file: a backup never overwrites one.
    const QString path = QFileDialog::getSaveFileName(&m_form, BackUpCaption, suggested, ArchiveFilter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        BackUpTablesTo(path);
}

void ToolsMenu::BackUpTablesTo(const QString &archivePath)
{
    const QString error = m_form.StorePendingEdits();
    if (!error.isEmpty())
        throw PlatformError(
            QStringLiteral("The tables were not backed up: an edit could not be stored.\n%1").arg(error));
    const backup::BackupResult result = backup::backupTables(m_form.workingDirectory(), archivePath);
    savelocation::remember(result.archivePath);
    ShowMessage(backedUpText(result), BackUpCaption);
}

void ToolsMenu::RestoreTablesClick()
{
    if (m_form.isUserRole())
        return;
    const QString folder = backup::backupFolder(m_form.workingDirectory());
    const QString path = QFileDialog::getOpenFileName(
        &m_form, RestoreCaption, QDir(folder).exists() ? folder : m_form.workingDirectory(), ArchiveFilter);
    if (!path.isEmpty())
        RestoreTablesFrom(path);
}

void ToolsMenu::RestoreTablesFrom(const QString &archivePath)
{
    if (m_form.isUserRole())
        return;
    // A damaged or foreign archive is refused before anything is asked or changed.
    const QStringList files = backup::verifyArchive(archivePath);
    if (AskChoice(restoreQuestion(files, archivePath), RestoreCaption,
                  {QStringLiteral("Cancel"), QStringLiteral("Restore")}) != Restore)
        return;

    const QString error = m_form.StorePendingEdits();
    if (!error.isEmpty())
        throw PlatformError(
            QStringLiteral("The tables were not restored: an edit could not be stored.\n%1").arg(error));
    const QList<Table *> tables = openTablesOf(&m_form, m_form.Table1);
    closeAll(tables);
    backup::RestoreResult result;
    try {
        result = backup::restoreTables(archivePath, m_form.workingDirectory());
    } catch (const PlatformError &) {
        openAll(tables); // refused: the tables are as they were
        throw;
    }
    try {
        openAll(tables);
    } catch (const PlatformError &failure) {
        closeAll(tables);
        if (result.automaticBackupPath.isEmpty())
            throw;
        backup::restoreTables(result.automaticBackupPath, m_form.workingDirectory(), backup::BackupFirst::No);
        openAll(tables);
        throw PlatformError(QStringLiteral("The restored tables cannot be opened, so the tables as they were "
                                           "before have been put back.\n%1")
                                .arg(failure.message()));
    }
    m_form.FillReaderHints();
    ShowMessage(restoredText(result, archivePath), RestoreCaption);
}

void TForm1::settleInterruptedRestore(const QString &workingDirectory)
{
    // Before the tables are opened: a restore cut off in the folder is finished or rolled back, and
    // the operator told which.
    const QString settled = backup::finishInterruptedRestore(workingDirectory);
    if (!settled.isEmpty())
        ShowMessage(settled, RestoreCaption);
}
