/*
 * Dialog that writes one chosen table of the working directory as CSV. Each radio button stands
 * for a table file and a suggested CSV name; refreshChoices enables only those whose file exists,
 * at construction and on every show. exportChosen is the one path to a file: it takes the checked
 * choice, asks m_chooseFile for a target, stores pending edits through m_storePendingEdits, fills
 * a csv::Writer from the table and only then saves it, reporting the count in m_result. Its errors
 * are thrown as PlatformError to the guarded click handler.
 */
#include "exchange/ExportWindow.h"

#include "exchange/TableExport.h"
#include "platform/base/PlatformError.h"
#include "platform/csv/CsvWriter.h"
#include "platform/csv/ExportTarget.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/SaveLocation.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString chooseWithFileDialog(QWidget *parent, const QString &suggestedPath)
{
    // An empty answer is how the dialog reports a cancel; exportChosen stops on it.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export to a CSV file"), suggestedPath,
                                        QStringLiteral("CSV files (*.csv);;All files (*)"));
}

} // namespace

ExportWindow::ExportWindow(const QString &workingDirectory, EditStorer storePendingEdits, QWidget *parent)
    : QDialog(parent), m_workingDirectory(workingDirectory),
      m_storePendingEdits(std::move(storePendingEdits)), m_chooseFile(chooseWithFileDialog)
{
    setObjectName(QStringLiteral("ExportWindow"));
    setWindowTitle(QStringLiteral("Export"));
    new ToolWindowFrame(this, QStringLiteral("export.html"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Table to write as a CSV file:"), this));
    // Each entry gives the button's text, the table file in the working directory and the CSV name
    // offered in the file dialog; the table file name also becomes the button's object name.
    const struct {
        const char *label;
        const char *table;
        const char *csv;
    } choices[] = {{"&Users", "osoby.dbf", "users.csv"},
                   {"&Groups (rights as reader numbers)", "grupa.dbf", "groups.csv"},
                   {"&Readers", "sprzet.dbf", "readers.csv"},
                   {"&Card register", "karty.dbf", "cards.csv"}};
    for (const auto &choice : choices) {
        auto *button = new QRadioButton(QString::fromLatin1(choice.label), this);
        button->setObjectName(QString::fromLatin1(choice.table));
        layout->addWidget(button);
        m_choices.append({button, QString::fromLatin1(choice.table), QString::fromLatin1(choice.csv)});
    }
    // The first choice is checked so that one button is checked from the start.
    m_choices.first().button->setChecked(true);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("ExportResult"));
    m_result->setWordWrap(true);
    m_result->setMinimumWidth(320);
    // The result text can be selected with the mouse, so the written path can be copied.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_result);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *exportButton =
        buttons->addButton(QStringLiteral("&Export..."), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setDefault(true);
    QPushButton *closeButton = buttons->addButton(QDialogButtonBox::Close);
    closeButton->setText(QStringLiteral("&Close"));
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(buttons);
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportChosen(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refreshChoices();
}

void ExportWindow::showEvent(QShowEvent *event)
{
    // Tables may have appeared since the window was last shown, and without clearing, the last
    // result would still show for an export that has not run.
    refreshChoices();
    m_result->clear();
    QDialog::showEvent(event);
}

void ExportWindow::refreshChoices()
{
    for (const Choice &choice : m_choices) {
        const bool present = QFileInfo::exists(QDir(m_workingDirectory).filePath(choice.tableFileName));
        choice.button->setEnabled(present);
        choice.button->setToolTip(present ? QDir::toNativeSeparators(choice.tableFileName)
                                          : QStringLiteral("%1 does not exist yet: no card has been recorded")
                                                .arg(choice.tableFileName));
        // A checked button that is being disabled hands the check back to the first choice, so the
        // absent table does not stay chosen.
        if (!present && choice.button->isChecked())
            m_choices.first().button->setChecked(true);
    }
}

void ExportWindow::choose(const QString &tableFileName)
{
    // An unknown name checks nothing and leaves the choice as it was; a disabled button can still
    // be checked here, but exportChosen then does nothing.
    for (const Choice &choice : m_choices) {
        if (choice.tableFileName == tableFileName)
            choice.button->setChecked(true);
    }
}

QString ExportWindow::resultText() const
{
    return m_result->text();
}

void ExportWindow::exportChosen()
{
    const auto chosen = std::find_if(m_choices.cbegin(), m_choices.cend(),
                                     [](const Choice &choice) { return choice.button->isChecked(); });
    // No checked choice, or a disabled one: nothing happens, without a message.
    if (chosen == m_choices.cend() || !chosen->button->isEnabled())
        return;
    const QDir directory(m_workingDirectory);
    const QString path = m_chooseFile(this, savelocation::suggestedPath(chosen->csvName));
    if (path.isEmpty())
        return;
    m_result->clear();
    // The target is checked before the edits are stored or any table is read.
    csv::refuseTableAsTarget(path, m_workingDirectory);
    // Pending edits are stored first so the file holds what the pages show; a non-empty answer is
    // the first error and stops the export before the file is touched.
    const QString notStored = m_storePendingEdits ? m_storePendingEdits() : QString();
    if (!notStored.isEmpty())
        throw PlatformError(notStored);
    csv::Writer writer;
    const int records = exchange::exportTable(directory.filePath(chosen->tableFileName), writer);
    // The writer is saved only after the whole table has been read, so a failure in exportTable
    // leaves an earlier file at path as it was.
    writer.save(path);
    // Remembered only after a successful save, so the next suggested path follows it.
    savelocation::remember(path);
    // %1 is the count and the three-argument arg fills %2 to %4: for one record of groups it reads
    // "1 record of grupa.dbf written to" and the path in native separators.
    m_result->setText(QStringLiteral("%1 %2 of %3 written to %4")
                          .arg(records)
                          .arg(records == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                               chosen->tableFileName, QDir::toNativeSeparators(path)));
    adjustSize(); // room for the wrapped lines
}
