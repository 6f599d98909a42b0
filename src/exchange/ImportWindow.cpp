/*
 * Shows a read-only preview of a parsed user import file and runs the import when asked. The
 * constructor builds three parts from the preview it holds: a summary label, a table view over
 * ImportPreviewModel, and Import and Close buttons. Import is enabled only while the preview's
 * canImport() holds. ImportClick stores the users table's pending edit, then runs the optional
 * beforeStore hook. It then appends the rows through importUsers with the optional numberCheck,
 * reports the count and accepts the dialog. Close rejects the dialog, so importedCount() stays 0.
 */
#include "exchange/ImportWindow.h"

#include "exchange/ImportPreviewModel.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds the label text in this order: the file's base name, the user and error counts with
// singular or plural, the encoding and the separator, then any ignored columns, the numbering
// report and the error warning. For example, one row, no problems, encoding UTF-8 and separator
// ';' give: users.csv: 1 user, 0 errors (UTF-8, fields separated by ";").
QString summaryOf(const exchange::ImportPreview &preview, const QString &fileName)
{
    const qsizetype users = preview.rows.size();
    const qsizetype errors = preview.problems.size();
    QString text = QStringLiteral("%1: %2 %3, %4 %5 (%6, fields separated by \"%7\")")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(users)
                       .arg(users == 1 ? QStringLiteral("user") : QStringLiteral("users"))
                       .arg(errors)
                       .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
                       .arg(preview.encodingNote.isEmpty()
                                ? preview.encoding
                                : QStringLiteral("%1 since %2").arg(preview.encoding, preview.encodingNote),
                            QString(preview.separator));
    if (!preview.ignoredColumns.isEmpty())
        text +=
            QStringLiteral("; columns left out: %1").arg(preview.ignoredColumns.join(QStringLiteral(", ")));
    text += QLatin1Char('.');
    // The numbering report goes on its own line below the first sentence.
    if (!preview.numbering.isEmpty())
        text += QLatin1Char('\n') + preview.numbering;
    if (errors > 0)
        text += QStringLiteral(
            "\nNothing is imported while an error remains: correct the file and open it again.");
    return text;
}

} // namespace

ImportWindow::ImportWindow(Table &users, exchange::ImportPreview preview, const QString &fileName,
                           QWidget *parent)
    : QDialog(parent), m_users(users), m_preview(std::move(preview))
{
    setObjectName(QStringLiteral("ImportWindow"));
    setWindowTitle(QStringLiteral("Import users"));
    resize(960, 540);
    new ToolWindowFrame(this, QStringLiteral("import.html"));

    Summary = new QLabel(summaryOf(m_preview, fileName), this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);

    m_model = new ImportPreviewModel(m_preview, this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Users to import, with their errors"));
    Grid->setModel(m_model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    // Each row is six pixels taller than the font, so rows stay compact once the vertical header
    // is hidden.
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Sets starting widths for the first six columns only; the last column then stretches to fill
    // the view.
    const int widths[] = {50, 60, 150, 120, 130, 150};
    for (int column = 0; column < int(std::size(widths)); ++column)
        Grid->setColumnWidth(column, widths[column]);

    ImportButton = new QPushButton(QStringLiteral("&Import"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    ImportButton->setEnabled(m_preview.canImport());
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(ImportButton, &QPushButton::clicked, this, guarded([this] { ImportClick(); }));
    // Close only rejects the dialog. Nothing is imported, and m_imported stays 0.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
}

void ImportWindow::ImportClick()
{
    // ImportClick is public and can be called without the button, so the preview is checked again
    // here.
    if (!m_preview.canImport())
        return;
    // What the operator typed goes in first, so that the backup holds it too.
    m_users.post();
    // The hook is optional. An exception it throws leaves ImportClick before any user is added.
    const QString backedUp = beforeStore ? beforeStore() : QString();
    // Without a numberCheck hook, a default-constructed NumberCheck is passed.
    m_imported = exchange::importUsers(m_users, m_preview, numberCheck ? numberCheck() : NumberCheck{});
    // Disabled so that the same rows cannot be appended a second time.
    ImportButton->setEnabled(false);
    QString done = m_imported == 1 ? QStringLiteral("1 user was imported.")
                                   : QStringLiteral("%1 users were imported.").arg(m_imported);
    // The backup line is added only when the hook returned a non-empty text.
    if (!backedUp.isEmpty())
        done += QLatin1Char('\n') + backedUp;
    ShowMessage(done, QStringLiteral("Import users"));
    accept();
}
