/*
 * Builds the card register window and keeps its parts in step: a filter line feeding
 * CardRegisterModel, a single-row-selection table of the cards, the make-current and export
 * buttons, and a list of the selected holder's cards still out there. Every change of filter,
 * selection or snapshot ends in selectionChanged, which refreshes the count label, enables the
 * buttons and refills the out-there list through cardsOutThere and statusText. reload reads the
 * register file again and turns a PlatformError into an empty snapshot plus a message in the count
 * label. The out-there list shows statuses only once userIndex is set and knows the holder.
 */
#include "register/CardRegisterWindow.h"

#include "platform/base/PlatformError.h"
#include "platform/csv/CsvWriter.h"
#include "platform/ui/HandlerGuard.h"
#include "register/CardRegister.h"
#include "register/CardRegisterModel.h"
#include "register/CardStatus.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Gives each button an object name to be found by, and its caption as its accessible name.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(caption, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setAccessibleName(caption);
    return result;
}

} // namespace

CardRegisterWindow::CardRegisterWindow(const QString &workingDirectory, QWidget *parent)
    : QWidget(parent, Qt::Window), m_workingDirectory(workingDirectory), m_model(new CardRegisterModel(this)),
      m_filter(new QLineEdit(this)), m_table(new QTableView(this)),
      m_makeCurrent(button(QStringLiteral("Make user current"), "MakeUserCurrent", this)),
      m_export(button(QStringLiteral("Export..."), "Export", this)), m_count(new QLabel(this)),
      m_outThereTitle(new QLabel(this)), m_outThere(new QListWidget(this))
{
    setObjectName(QStringLiteral("CardRegisterWindow"));
    setWindowTitle(QStringLiteral("Card register"));
    resize(1000, 600);

    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Surname, name, card number or kind"));
    m_filter->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    filterLabel->setBuddy(m_filter);

    m_table->setObjectName(QStringLiteral("CardList"));
    m_table->setAccessibleName(QStringLiteral("Cards written"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Keeps every row the same height, one text line plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setHighlightSections(false);

    m_outThere->setObjectName(QStringLiteral("CardsOutThere"));
    m_outThere->setAccessibleName(QStringLiteral("Cards still out there"));
    m_outThereTitle->setObjectName(QStringLiteral("CardsOutThereTitle"));
    m_outThereTitle->setWordWrap(true);
    // Caps the out-there list at 140 pixels so the card table keeps most of the window's height.
    m_outThere->setMaximumHeight(140);
    m_count->setObjectName(QStringLiteral("CardCount"));

    auto *top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filter, 1);
    top->addWidget(m_count);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_makeCurrent);
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    auto *outThereBox = new QVBoxLayout;
    auto *outThereCaption = new QLabel(QStringLiteral("Cards still out there"), this);
    outThereCaption->setStyleSheet(QStringLiteral("font-weight: bold"));
    outThereBox->addWidget(outThereCaption);
    outThereBox->addWidget(m_outThereTitle);
    outThereBox->addWidget(m_outThere);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    layout->addLayout(outThereBox);

    // The default asks with a save dialog that starts at the suggested path; replacing it lets
    // exportClicked run without a dialog.
    chooseExportFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export the card register"), suggested,
                                            QStringLiteral("CSV files (*.csv)"));
    };

    // A new filter changes the rows, so the count, the buttons and the out-there list are
    // refreshed right after it.
    connect(m_filter, &QLineEdit::textChanged, this, guarded([this](const QString &text) {
                m_model->setFilter(text);
                selectionChanged();
            }));
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded([this] { selectionChanged(); }));
    connect(m_makeCurrent, &QPushButton::clicked, this, guarded([this] {
                // currentRow is -1 when no row is selected; selectionChanged enables the button
                // only for holder cards.
                const int row = currentRow();
                if (row >= 0)
                    emit userChosen(m_model->cardAt(row).holderNumber);
            }));
    connect(m_export, &QPushButton::clicked, this, guarded([this] { exportClicked(); }));
    // Sets the count, the disabled buttons and the out-there prompt before the first reload.
    selectionChanged();
}

CardRegisterWindow::~CardRegisterWindow() = default;

void CardRegisterWindow::reload()
{
    // Cleared first, so a reload that succeeds shows the counts again.
    m_readFailure.clear();
    try {
        m_model->setSnapshot(CardRegisterSnapshot::read(CardRegister(m_workingDirectory).filePath()));
    } catch (const PlatformError &error) {
        // An empty snapshot on failure, so no rows from the previous read stay shown next to the
        // failure text.
        m_model->setSnapshot(CardRegisterSnapshot());
        m_readFailure = QStringLiteral("card register unreadable: %1").arg(error.message());
    }
    selectionChanged();
}

int CardRegisterWindow::currentRow() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    // The current index can remain after its row is deselected, so the row must also be selected
    // to count.
    return current.isValid() && m_table->selectionModel()->isRowSelected(current.row()) ? current.row() : -1;
}

void CardRegisterWindow::selectionChanged()
{
    // A read failure, when there is one, replaces the count. Otherwise, for example, 12 rows left
    // by the filter out of 340 read "12 of 340 cards".
    m_count->setText(m_readFailure.isEmpty()
                         ? QStringLiteral("%1 of %2 cards").arg(m_model->rowCount()).arg(m_model->totalCount())
                         : m_readFailure);
    const int row = currentRow();
    // Only cards other than reader cards have a holder to make current or to list cards for.
    const bool holderCard = row >= 0 && m_model->cardAt(row).kind != CardKind::ReaderCard;
    m_makeCurrent->setEnabled(holderCard);
    // Export writes the rows as filtered, so it is offered only when some are shown.
    m_export->setEnabled(m_model->rowCount() > 0);
    showCardsOutThere(holderCard ? row : -1);
}

void CardRegisterWindow::showCardsOutThere(int row)
{
    m_outThere->clear();
    if (row < 0) {
        m_outThereTitle->setText(QStringLiteral("Select a user card to see the holder's cards."));
        return;
    }
    const CardRecord card = m_model->cardAt(row);
    // Without userIndex set, or with no user of that number, the holder's INDEX is unknown and no
    // statuses can be given.
    const std::optional<int> index = userIndex ? userIndex(card.holderNumber) : std::nullopt;
    const QString holder =
        QStringLiteral("%1 %2 (number %3)").arg(card.surname, card.name).arg(card.holderNumber);
    if (!index) {
        m_outThereTitle->setText(
            QStringLiteral("No user has the number %1 any more.").arg(card.holderNumber));
        return;
    }
    m_outThereTitle->setText(QStringLiteral("%1, index %2:").arg(holder).arg(*index));
    // cardsOutThere gets only this holder's cards of the card's system code and lists each index
    // from the first recorded up to the user's INDEX or the highest recorded.
    for (const CardOutThere &out :
         cardsOutThere(m_model->snapshot().cardsOfHolder(card.systemCode, card.holderNumber), card.systemCode,
                       card.holderNumber, *index)) {
        // Unknown here means an index in that range with no card recorded, so it reads "never
        // written" rather than statusText's wording.
        const QString status = out.status == CardStatus::Unknown ? QStringLiteral("never written")
                                                                 : statusText(out.status, *index);
        m_outThere->addItem(QStringLiteral("Index %1: %2").arg(out.index).arg(status));
    }
}

void CardRegisterWindow::exportClicked()
{
    const QString path =
        chooseExportFile(QDir(m_workingDirectory).filePath(QStringLiteral("card-register.csv")));
    // An empty path, as from a cancelled dialog, writes nothing.
    if (!path.isEmpty())
        exportTo(path);
}

void CardRegisterWindow::exportTo(const QString &path) const
{
    // Header titles come first, then one line per row in the current filter's order; a
    // PlatformError from save passes to the caller.
    csv::Writer writer;
    writer.add(m_model->headerTitles());
    for (int row = 0; row < m_model->rowCount(); ++row)
        writer.add(m_model->rowTexts(row));
    writer.save(path);
}
