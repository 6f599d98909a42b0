/*
 * Runs the "Cards to rewrite" window: a note, a count per reader, a filter and two table views,
 * each over its own StaleListModel. reload() reads the tables into a RightsOverview, compares it
 * with the card register and hands the window's own m_lists and m_now to both models by pointer,
 * so the models are detached before those members change and again on destruction. The selection
 * is one choice across both lists and decides which buttons are enabled. The buttons only emit
 * signals or export, print and save what the lists hold now, and reloads come from showing and
 * activating the window.
 */
#include "stale/StaleCardsWindow.h"

#include "overview/RightsReportPrinter.h"
#include "overview/Wording.h"
#include "platform/csv/CsvWriter.h"
#include "platform/csv/ExportTarget.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/SaveLocation.h"
#include "platform/ui/ToolWindowFrame.h"
#include "stale/RegisterCards.h"
#include "stale/StaleListModel.h"
#include "stale/StaleReport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(caption, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setAccessibleName(caption);
    return result;
}

// The accessible name starts as the object name; Counts replaces it. Word wrap and mouse selection
// let a long note wrap and be copied.
QLabel *label(const char *name, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setAccessibleName(QString::fromLatin1(name));
    result->setWordWrap(true);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return result;
}

// Answers -1 unless the current index's row is also selected: clearing a selection can leave the
// current index valid, and counting that row would keep a button enabled for a row that no longer
// shows as chosen.
int selectedRow(const QTableView *view)
{
    const QModelIndex current = view->selectionModel()->currentIndex();
    return current.isValid() && view->selectionModel()->isRowSelected(current.row()) ? current.row() : -1;
}

void selectRow(QTableView *view, int row)
{
    // An out-of-range row clears the selection instead: -1 from rowOf() when the filter hides the
    // entry, or rowCount() - 1 = -1 when a reload leaves the list empty.
    if (row < 0 || row >= view->model()->rowCount()) {
        view->selectionModel()->clearSelection();
        return;
    }
    // ClearAndSelect with Rows makes the row both current and selected, which selectedRow()
    // requires; scrollTo() keeps it in view after a filter or reload has moved it.
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(view->model()->index(row, 0));
}

// Each column but the last (it stretches) as wide as its title and its cells in the rows that a list
// as tall as the screen shows first; measuring every row, or a thousand, of thousands of rows takes
// longer than reading the register.
void fitColumns(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    // At least 1 so the division below cannot be by zero.
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    // Example: a screen area 1000 px tall with 22 px rows gives 1000 / 22 + 1 = 46 rows to
    // measure, or fewer when the model has fewer.
    const int rows =
        std::min(model->rowCount(), view->screen()->availableGeometry().height() / rowHeight + 1);
    // The condition stops before the last column, which the header stretches.
    for (int column = 0; column + 1 < model->columnCount(); ++column) {
        int content = 0;
        for (int row = 0; row < rows; ++row)
            content = std::max(content, view->sizeHintForIndex(model->index(row, column)).width());
        if (rows > 0 && view->showGrid())
            content += 1; // as the view adds for its grid line
        // Never narrower than the header's own size hint, so a title longer than every measured
        // cell still fits.
        view->horizontalHeader()->resizeSection(
            column, std::max(content, view->horizontalHeader()->sectionSizeHint(column)));
    }
}

} // namespace

// Both models are children of the window and start with no lists; they get lists only from
// reload(), which the first showEvent() calls.
StaleCardsWindow::StaleCardsWindow(const Table &groups, const Table &users, const Table &readers,
                                   QString workingDirectory, QWidget *parent)
    : QWidget(parent, Qt::Window), m_groups(groups), m_users(users), m_readers(readers),
      m_workingDirectory(std::move(workingDirectory)),
      m_holders(new StaleListModel(StaleListModel::List::Holders, this)),
      m_gone(new StaleListModel(StaleListModel::List::Gone, this))
{
    setObjectName(QStringLiteral("StaleCardsWindow"));
    setWindowTitle(stale::Title);
    new ToolWindowFrame(this, QStringLiteral("stale.html"));

    Note = label("Note", this);
    Note->setStyleSheet(QStringLiteral("font-weight: bold"));
    Counts = label("Counts", this);
    Counts->setAccessibleName(QStringLiteral("Cards per reader"));
    Filter = new QLineEdit(this);
    Filter->setObjectName(QStringLiteral("Filter"));
    Filter->setAccessibleName(QStringLiteral("Filter"));
    Filter->setPlaceholderText(QStringLiteral("Number, surname, name or group"));
    Filter->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(Filter);

    // Both views come from listView(), so they share row height, selection and resize behaviour.
    Holders = listView(m_holders, QStringLiteral("Holders"), QStringLiteral("Cards to rewrite"));
    GoneCards = listView(m_gone, QStringLiteral("GoneCards"), QStringLiteral("Cards of people who are gone"));
    m_holdersTitle = label("HoldersTitle", this);
    m_goneTitle = label("GoneTitle", this);
    for (QLabel *title : {m_holdersTitle, m_goneTitle})
        title->setStyleSheet(QStringLiteral("font-weight: bold"));

    WriteCard = button(QStringLiteral("&Write card"), "WriteCard", this);
    WriteCard->setToolTip(QStringLiteral("Write the selected holder's card as \"Program\" does"));
    MakeUserCurrent = button(QStringLiteral("&Make user current"), "MakeUserCurrent", this);
    ExportButton = button(QStringLiteral("&Export..."), "Export", this);
    PrintButton = button(QStringLiteral("&Print..."), "PrintButton", this);
    PdfButton = button(QStringLiteral("Save as P&DF..."), "PdfButton", this);

    auto *top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(Filter, 1);
    auto *holdersBox = new QWidget(this);
    auto *holdersLayout = new QVBoxLayout(holdersBox);
    holdersLayout->setContentsMargins(0, 0, 0, 0);
    holdersLayout->addWidget(m_holdersTitle);
    holdersLayout->addWidget(Holders, 1);
    auto *goneBox = new QWidget(this);
    auto *goneLayout = new QVBoxLayout(goneBox);
    goneLayout->setContentsMargins(0, 0, 0, 0);
    goneLayout->addWidget(m_goneTitle);
    goneLayout->addWidget(GoneCards, 1);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(holdersBox);
    splitter->addWidget(goneBox);
    // The holders list takes three parts of the splitter's spare height for every two the gone
    // list takes.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(WriteCard);
    buttons->addWidget(MakeUserCurrent);
    buttons->addStretch(1);
    buttons->addWidget(ExportButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(PdfButton);
    buttons->addWidget(ToolWindowFrame::closeButton(this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Note);
    layout->addWidget(Counts);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    const QRect screenArea = screen()->availableGeometry();
    // Example: a 1920 x 1080 area gives min(1100, 1728) by min(700, 918), so 1100 x 700; a 1024 x
    // 600 area gives 921 x 510.
    resize(std::min(1100, screenArea.width() * 9 / 10), std::min(700, screenArea.height() * 85 / 100));

    // The choosers are public members so they can be replaced; both default to a save dialog, and
    // an empty path means cancelled.
    chooseExportFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export the cards to rewrite"), suggested,
                                            QStringLiteral("CSV files (*.csv)"));
    };
    choosePdfFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), suggested,
                                            QStringLiteral("PDF files (*.pdf)"));
    };

    // The holder's number is read before filtering because setFilter() resets both models and the
    // selection with them. Afterwards the same holder is looked up in m_lists and selected again
    // if the filter still shows it; a hidden or absent holder gives rowOf() -1 and selectRow()
    // clears instead. A selected gone card is not restored.
    connect(Filter, &QLineEdit::textChanged, this, guarded([this](const QString &text) {
                const qint64 holder = selectedHolder();
                m_holders->setFilter(text);
                m_gone->setFilter(text);
                if (holder > 0) {
                    const auto it =
                        std::find_if(m_lists.holders.begin(), m_lists.holders.end(),
                                     [&](const stale::StaleHolder &h) { return h.number == holder; });
                    selectRow(Holders, m_holders->rowOf(int(it - m_lists.holders.begin())));
                }
                // The "shown" counts in the titles change with every filter, so the titles and
                // buttons are refreshed here whatever the selection does.
                selectionChanged();
            }));
    for (QTableView *view : {Holders, GoneCards}) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, guarded([this, view] {
                    // One selection across both lists: the button acts on what was chosen last.
                    QTableView *other = view == Holders ? GoneCards : Holders;
                    // Choosing a row in one list while the other still has one clears the other.
                    // The signal blocker keeps that clearing from running the other list's
                    // handler. The same blocker also keeps the view from hearing of the change, so
                    // its viewport is repainted by hand.
                    if (selectedRow(view) >= 0 && selectedRow(other) >= 0) {
                        const QSignalBlocker quiet(other->selectionModel());
                        other->selectionModel()->clearSelection();
                        other->viewport()->update();
                    }
                    selectionChanged();
                }));
    }
    connect(WriteCard, &QPushButton::clicked, this, guarded([this] {
                // Acts only on a row of the holders list; 0 means none is selected.
                const qint64 number = selectedHolder();
                if (number > 0)
                    emit writeCardRequested(number);
            }));
    connect(MakeUserCurrent, &QPushButton::clicked, this, guarded([this] {
                // selectedNumber() also accepts a gone card whose number now belongs to another
                // user; a removed number gives 0, and no signal is sent.
                const qint64 number = selectedNumber();
                if (number > 0)
                    emit userChosen(number);
            }));
    connect(ExportButton, &QPushButton::clicked, this, guarded([this] {
                const QString path = chooseExportFile(suggestedFile(QStringLiteral("csv")));
                if (path.isEmpty())
                    return;
                // The confirmation is shown only after exportTo() has returned.
                exportTo(path);
                savelocation::confirmSaved(QStringLiteral("The cards to rewrite were"), path,
                                           QStringLiteral("Export"));
            }));
    connect(PrintButton, &QPushButton::clicked, this, guarded([this] { print(); }));
    connect(PdfButton, &QPushButton::clicked, this, guarded([this] {
                const QString path = choosePdfFile(suggestedFile(QStringLiteral("pdf")));
                if (!path.isEmpty())
                    savelocation::savePdfChosen(path, QStringLiteral("The cards to rewrite were"),
                                                [this](const QString &chosen) { savePdf(chosen); });
            }));
    // With no lists yet, both lists have no rows, so this sets the titles to zero and disables
    // both buttons.
    selectionChanged();
}

// The views outlive the lists their models read, so the models let go of them first.
StaleCardsWindow::~StaleCardsWindow()
{
    m_holders->setLists(nullptr, nullptr);
    m_gone->setLists(nullptr, nullptr);
}

QTableView *StaleCardsWindow::listView(StaleListModel *model, const QString &objectName,
                                       const QString &accessibleName)
{
    // One whole row at a time and no editing. The fixed row height (font height plus 6 px) is the
    // defaultSectionSize() that fitColumns() divides by. The columns can be resized by hand, and
    // the last one stretches.
    auto *view = new QTableView(this);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void StaleCardsWindow::reload()
{
    // The selection is read first, because setLists() resets the models and drops it.
    const qint64 holder = selectedHolder();
    const int holderRow = selectedRow(Holders);
    const int goneRow = selectedRow(GoneCards);

    // Both reads happen before anything changes, so if either fails the models still show the old
    // lists.
    RightsOverview now = RightsOverview::read(m_groups, m_users, m_readers);
    stale::Lists lists = stale::compareWithRegister(now, m_workingDirectory, m_systemCode).lists;
    // The models are detached before m_now and m_lists are moved into, so they never read a value
    // while it is being replaced; then they are attached again to the members, whose addresses do
    // not change.
    m_holders->setLists(nullptr, nullptr);
    m_gone->setLists(nullptr, nullptr);
    m_now = std::move(now);
    m_lists = std::move(lists);
    m_holders->setLists(&m_lists, &m_now);
    m_gone->setLists(&m_lists, &m_now);

    Note->setText(m_lists.note);
    Note->setVisible(!m_lists.note.isEmpty());
    const QStringList counts = stale::deniedOpeningLines(m_lists, m_now);
    Counts->setText(counts.isEmpty()
                        ? QStringLiteral("No card out there opens a reader that the tables deny.")
                        : counts.join(QLatin1Char('\n')));
    // Widths are fitted to the new contents each time.
    fitColumns(Holders);
    fitColumns(GoneCards);

    // The same holder stays selected; one that left gives its place to the next.
    if (holderRow >= 0) {
        const auto it = std::find_if(m_lists.holders.begin(), m_lists.holders.end(),
                                     [&](const stale::StaleHolder &h) { return h.number == holder; });
        // Example: row 5 was selected and that holder's card now counts as written. With 10 rows
        // left, row 5 now holds the next holder; with 5 left, min(5, 4) selects the last. A holder
        // still listed but hidden by the filter gives -1, and the selection is cleared.
        const int row = it != m_lists.holders.end() ? m_holders->rowOf(int(it - m_lists.holders.begin()))
                                                    : std::min(holderRow, m_holders->rowCount() - 1);
        selectRow(Holders, row);
    } else if (goneRow >= 0) {
        // A gone card keeps its row position, clamped to the shortened list.
        selectRow(GoneCards, std::min(goneRow, m_gone->rowCount() - 1));
    }
    selectionChanged();
}

qint64 StaleCardsWindow::selectedHolder() const
{
    const int row = selectedRow(Holders);
    // 0 when no holder row is selected.
    return row >= 0 ? m_holders->numberAt(row) : 0;
}

qint64 StaleCardsWindow::selectedNumber() const
{
    // A holders row wins; the two lists are not meant to have a selection at the same time.
    if (const qint64 holder = selectedHolder())
        return holder;
    const int row = selectedRow(GoneCards);
    if (row < 0)
        return 0;
    // entryAt() maps the shown row to its position in m_lists.gone.
    const stale::GoneCard &card = m_lists.gone[size_t(m_gone->entryAt(row))];
    return card.removed() ? 0 : card.number;
}

void StaleCardsWindow::selectionChanged()
{
    const int opening = int(std::count_if(m_lists.holders.begin(), m_lists.holders.end(),
                                          [](const stale::StaleHolder &h) { return h.opensDenied.any(); }));
    // Example: 12 holders, 3 of them with a card that opens a denied reader, and a filter showing
    // 4 give "Cards to rewrite: 12 (3 open readers the tables deny), 4 shown".
    m_holdersTitle->setText(QStringLiteral("Cards to rewrite: %1 (%2 open readers the tables deny), %3 shown")
                                .arg(m_lists.holders.size())
                                .arg(opening)
                                .arg(m_holders->rowCount()));
    m_goneTitle->setText(QStringLiteral("Cards of people who are gone: %1, %2 shown")
                             .arg(m_lists.gone.size())
                             .arg(m_gone->rowCount()));
    WriteCard->setEnabled(selectedHolder() > 0);
    MakeUserCurrent->setEnabled(selectedNumber() > 0);
}

QString StaleCardsWindow::suggestedFile(const QString &extension) const
{
    // For example cards-to-rewrite-<ISO date>.csv, placed by savelocation::suggestedPath().
    return savelocation::suggestedPath(
        QStringLiteral("cards-to-rewrite-%1.%2").arg(QDate::currentDate().toString(Qt::ISODate), extension));
}

void StaleCardsWindow::exportTo(const QString &path) const
{
    // The path is checked against the working directory before anything is written.
    csv::refuseTableAsTarget(path, m_workingDirectory);
    csv::Writer writer;
    // The rows get the time of the export; the lists are not read again.
    stale::addCsvRecords(m_lists, m_now, QDateTime::currentDateTime(), writer);
    writer.save(path);
}

QString StaleCardsWindow::reportHtml() const
{
    return stale::reportHtml(m_lists, m_now, m_systemCode, QDateTime::currentDateTime());
}

void StaleCardsWindow::savePdf(const QString &path) const
{
    rightsreport::savePdf(reportHtml(), stale::Title, path);
}

void StaleCardsWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(stale::Title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor even if printing throws.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    rightsreport::print(reportHtml(), printer);
}

void StaleCardsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is set after the reload, so the WindowActivate that follows this show does not read
    // everything a second time.
    guarded([this] { reload(); })();
    m_freshFromShow = true;
}

bool StaleCardsWindow::event(QEvent *event)
{
    // Back from the main window, where rights may have changed and cards been written.
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        // Activations of a hidden window are ignored. The flag is cleared on every visible
        // activation, so only the first one after a show is skipped.
        if (!m_freshFromShow)
            guarded([this] { reload(); })();
        m_freshFromShow = false;
    }
    return QWidget::event(event);
}
