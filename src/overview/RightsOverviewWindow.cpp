/*
 * Builds and drives the rights overview window. The constructor lays out the grid, the reader and
 * user boxes and the buttons, then wires each control to one refresh method. Each show re-reads
 * the three tables through reload(), which replaces the held RightsOverview and then refreshes, in
 * order, the grid view, the passers of the chosen reader and the readers of the typed user. The
 * grid and passers models keep pointers into m_overview and m_byCards, so those pointers are
 * cleared before either value is replaced or destroyed. Printing and PDF saving both render
 * reportHtml(), which follows the view in use.
 */
#include "overview/RightsOverviewWindow.h"

#include "overview/PassersModel.h"
#include "overview/RightsGridModel.h"
#include "overview/RightsReport.h"
#include "overview/RightsReportPrinter.h"
#include "overview/Wording.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/SaveLocation.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A label a screen reader reads by the text it shows.
QLabel *resultLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Word wrap lets long summaries and reader names break over lines instead of forcing their
    // column wider.
    label->setWordWrap(true);
    return label;
}

QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(objectName);
    return pushButton;
}
} // namespace

RightsOverviewWindow::RightsOverviewWindow(const Table &groups, const Table &users, const Table &readers,
                                           QWidget *parent)
    : QWidget(parent, Qt::Window), m_groups(groups), m_users(users), m_readers(readers),
      m_grid(new RightsGridModel(this)), m_passers(new PassersModel(this))
{
    setObjectName(QStringLiteral("RightsOverviewWindow"));
    setWindowTitle(rightsreport::Title);
    new ToolWindowFrame(this, QStringLiteral("overview.html"));

    Summary = resultLabel(QStringLiteral("Summary"), this);
    View = new QComboBox(this);
    View->setObjectName(QStringLiteral("View"));
    View->setAccessibleName(QStringLiteral("View"));
    // Item 0 is the tables view and item 1 the cards view; byCards() tests index 1, so the order
    // of these items matters.
    View->addItems({QStringLiteral("by the tables"), QStringLiteral("by the cards out there")});
    View->setToolTip(
        QStringLiteral("What the tables grant, or what the cards out there open that the tables deny"));

    RightsGrid = new QTableView(this);
    RightsGrid->setObjectName(QStringLiteral("RightsGrid"));
    RightsGrid->setAccessibleName(QStringLiteral("Groups against readers"));
    RightsGrid->setModel(m_grid);
    RightsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RightsGrid->setSelectionMode(QAbstractItemView::NoSelection); // a selection would hide the colour
    RightsGrid->setWordWrap(false);
    // Each column is as wide as two digits plus a small margin, enough for a reader number up to
    // 96; Fixed mode stops columns from being dragged wider.
    const int cell = RightsGrid->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 6;
    RightsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RightsGrid->horizontalHeader()->setMinimumSectionSize(cell);
    RightsGrid->horizontalHeader()->setDefaultSectionSize(cell);
    RightsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one text line plus two pixels, fixed so that the whole group list stays compact.
    RightsGrid->verticalHeader()->setDefaultSectionSize(RightsGrid->fontMetrics().height() + 2);

    PrintButton = button(QStringLiteral("&Print..."), QStringLiteral("PrintButton"), this);
    PdfButton = button(QStringLiteral("Save as P&DF..."), QStringLiteral("PdfButton"), this);

    auto *side = new QVBoxLayout;
    // The stretch factors 3 and 2 give the passers box three fifths of the side panel's spare
    // height.
    side->addWidget(createPassersBox(), 3);
    side->addWidget(createUserBox(), 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(PdfButton);
    buttons->addWidget(ToolWindowFrame::closeButton(this));
    side->addLayout(buttons);

    auto *viewRow = new QHBoxLayout;
    auto *viewLabel = new QLabel(QStringLiteral("Rights o&verview"), this);
    viewLabel->setBuddy(View);
    viewRow->addWidget(viewLabel);
    viewRow->addWidget(View);
    viewRow->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(viewRow);
    left->addWidget(Summary);
    left->addWidget(RightsGrid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(side, 1);
    const QRect screenArea = screen()->availableGeometry();
    // The window asks for 1100 by 760, but no more than 90% of the screen's width and 85% of its
    // height: on a 1024-wide screen it gets 1024 * 9 / 10 = 921.
    resize(std::min(1100, screenArea.width() * 9 / 10), std::min(760, screenArea.height() * 85 / 100));

    // These connects use ReaderNumber and UserNumber, which exist only after createPassersBox and
    // createUserBox have run above; every handler goes through guarded().
    connect(View, &QComboBox::currentIndexChanged, this, guarded([this] { showView(); }));
    connect(ReaderNumber, &QSpinBox::valueChanged, this, guarded([this] { showPassers(); }));
    connect(UserNumber, &QLineEdit::textChanged, this, guarded([this] { showUserReaders(); }));
    // Column c shows reader c + 1, so a click on a cell or a column header picks that reader, and
    // the spin box's valueChanged then refreshes the passers.
    connect(RightsGrid, &QTableView::clicked, this,
            guarded([this](const QModelIndex &index) { ReaderNumber->setValue(index.column() + 1); }));
    connect(RightsGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int section) { ReaderNumber->setValue(section + 1); }));
    connect(PrintButton, &QPushButton::clicked, this, guarded([this] { PrintButtonClick(); }));
    connect(PdfButton, &QPushButton::clicked, this, guarded([this] { PdfButtonClick(); }));
}

// The views outlive the overview their models read, so the models let go of it first.
RightsOverviewWindow::~RightsOverviewWindow()
{
    m_grid->setDeniedByCards(nullptr);
    m_grid->setOverview(nullptr);
    // Showing reader 1 with no overview makes the passers model drop its pointer as well.
    m_passers->show(nullptr, 1);
}

QWidget *RightsOverviewWindow::createPassersBox()
{
    auto *box = new QGroupBox(QStringLiteral("&Who may pass reader"), this);
    box->setObjectName(QStringLiteral("PassersBox"));
    ReaderNumber = new QSpinBox(box);
    ReaderNumber->setObjectName(QStringLiteral("ReaderNumber"));
    ReaderNumber->setAccessibleName(QStringLiteral("Reader number"));
    // The range matches the grid's reader numbers, so showPassers never asks for a reader outside
    // 1 to 96.
    ReaderNumber->setRange(1, RightsOverview::ReaderCount);
    ReaderName = resultLabel(QStringLiteral("ReaderName"), box);
    Passers = new QTreeView(box);
    Passers->setObjectName(QStringLiteral("Passers"));
    Passers->setAccessibleName(QStringLiteral("Groups and users who may pass"));
    Passers->setModel(m_passers);
    Passers->setHeaderHidden(true);
    Passers->setUniformRowHeights(true);
    Passers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PassersCount = resultLabel(QStringLiteral("PassersCount"), box);

    auto *chooser = new QHBoxLayout;
    chooser->addWidget(ReaderNumber);
    chooser->addWidget(ReaderName, 1);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(chooser);
    layout->addWidget(PassersCount);
    layout->addWidget(Passers, 1);
    return box;
}

QWidget *RightsOverviewWindow::createUserBox()
{
    auto *box = new QGroupBox(QStringLiteral("Which readers may a &user pass"), this);
    box->setObjectName(QStringLiteral("UserBox"));
    UserNumber = new QLineEdit(box);
    UserNumber->setObjectName(QStringLiteral("UserNumber"));
    UserNumber->setAccessibleName(QStringLiteral("User's number"));
    UserNumber->setPlaceholderText(QStringLiteral("Number in database"));
    // The validator limits typing to whole numbers from 1 to 65535, but it lets empty text
    // through, which showUserReaders handles on its own.
    UserNumber->setValidator(new QIntValidator(1, 65535, UserNumber));
    UserFound = resultLabel(QStringLiteral("UserFound"), box);
    UserReaders = new QListWidget(box);
    UserReaders->setObjectName(QStringLiteral("UserReaders"));
    UserReaders->setAccessibleName(QStringLiteral("Readers the user may pass"));

    auto *layout = new QVBoxLayout(box);
    layout->addWidget(UserNumber);
    layout->addWidget(UserFound);
    layout->addWidget(UserReaders, 1);
    return box;
}

void RightsOverviewWindow::reload()
{
    // The tables are read into a local first: if reading fails, the window keeps the previous
    // overview and the models still point at it.
    RightsOverview fresh = RightsOverview::read(m_groups, m_users, m_readers);
    // Both model pointers are dropped before the move assignment, so neither model reads
    // m_overview or m_byCards while they change.
    m_grid->setDeniedByCards(nullptr);
    m_grid->setOverview(nullptr);
    m_overview = std::move(fresh);
    m_grid->setOverview(&m_overview);
    // showView recomputes the cards view from the new overview; the passers and user panes then
    // redraw for the reader and the number still chosen.
    showView();
    showPassers();
    showUserReaders();
}

bool RightsOverviewWindow::byCards() const
{
    // Both conditions are needed: with no cardsOutThere function set, a combo box left at index 1
    // still counts as the tables view.
    return View->currentIndex() == 1 && cardsOutThere;
}

void RightsOverviewWindow::showView()
{
    // The view chooser is usable only when the program has supplied cardsOutThere.
    View->setEnabled(bool(cardsOutThere));
    // The old result is released from the grid before m_byCards is reset, and it is rebuilt only
    // in the cards view, so in the tables view m_byCards stays empty and the report leaves out its
    // cards section.
    m_grid->setDeniedByCards(nullptr);
    m_byCards.reset();
    QString summary = QStringLiteral("%1 groups, %2 users (%3 of no group), %4 readers. ")
                          .arg(m_overview.groupCount())
                          .arg(m_overview.userCount())
                          .arg(m_overview.usersWithoutGroup())
                          .arg(m_overview.readersPresent());
    if (byCards()) {
        m_byCards = cardsOutThere(m_overview);
        m_grid->setDeniedByCards(&*m_byCards);
        // Counts group-reader cells, not cards: three cards opening reader 5 for one group add one
        // cell. Cards of people who are gone are not in this count.
        int cells = 0;
        for (int group = 0; group < m_overview.groupCount(); ++group) {
            for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader)
                cells += m_byCards->at(group, reader) > 0 ? 1 : 0;
        }
        summary += cells == 0
                       ? QStringLiteral("No card out there opens a reader that its group denies.")
                       : QStringLiteral("Red cells: readers that cards of the group's users open although "
                                        "the group does not grant them (%1).")
                             .arg(wording::counted(cells, QStringLiteral("cell"), QStringLiteral("cells")));
        if (!m_byCards->note.isEmpty())
            summary += QLatin1Char(' ') + m_byCards->note;
    } else {
        summary += QStringLiteral("Click a reader's column to see who may pass it.");
    }
    Summary->setText(summary);
    // The title follows the view; the print dialog and the PDF writer take it from windowTitle().
    setWindowTitle(byCards() ? rightsreport::TitleByCards : rightsreport::Title);
}

void RightsOverviewWindow::showPassers()
{
    const int reader = ReaderNumber->value();
    ReaderName->setText(m_overview.readerName(reader));
    // The passers model is refilled first, because the counts below are read back from it: its
    // rows as groups and userTotal as users.
    m_passers->show(&m_overview, reader);
    PassersCount->setText(QStringLiteral("%1, %2").arg(
        wording::counted(m_passers->rowCount(), QStringLiteral("group"), QStringLiteral("groups")),
        wording::counted(m_passers->userTotal(), QStringLiteral("user"), QStringLiteral("users"))));
}

void RightsOverviewWindow::showUserReaders()
{
    // The list is cleared before any early return, so an empty or unknown number never leaves the
    // previous user's readers on show.
    UserReaders->clear();
    const QString text = UserNumber->text().trimmed();
    if (text.isEmpty()) {
        UserFound->setText(QStringLiteral("Type a user's number."));
        return;
    }
    // The trimmed text becomes a number, and findUser returns the first user with that number.
    const std::optional<int> found = m_overview.findUser(text.toLongLong());
    if (!found) {
        UserFound->setText(QStringLiteral("No user has the number %1.").arg(text));
        return;
    }
    const RightsOverview::User &user = m_overview.user(*found);
    const std::vector<int> readers = m_overview.readersOf(*found);
    const QString person = wording::personName(user.surname, user.name);
    const auto readerCount = static_cast<qsizetype>(readers.size());
    // A user of no group gets a sentence of its own; readersOf gives such a user no readers, so
    // the list stays empty.
    if (user.groupIndex < 0)
        UserFound->setText(QStringLiteral("%1 belongs to no group and may pass no reader.").arg(person));
    else
        UserFound->setText(
            QStringLiteral("%1, group %2: %3.")
                .arg(person, user.group,
                     wording::counted(readerCount, QStringLiteral("reader"), QStringLiteral("readers"))));
    for (const int reader : readers)
        UserReaders->addItem(QStringLiteral("%1  %2").arg(reader).arg(m_overview.readerName(reader)));
}

QString RightsOverviewWindow::reportHtml() const
{
    // The report is stamped with the current time and includes the cards section only when
    // m_byCards holds a result, which showView leaves only in the cards view.
    return rightsreport::html(m_overview, m_systemCode, QDateTime::currentDateTime(),
                              m_byCards ? &*m_byCards : nullptr);
}

void RightsOverviewWindow::savePdf(const QString &path) const
{
    rightsreport::savePdf(reportHtml(), windowTitle(), path);
}

void RightsOverviewWindow::PrintButtonClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor however the method leaves, including when printing throws.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    rightsreport::print(reportHtml(), printer);
}

void RightsOverviewWindow::PdfButtonClick()
{
    // The suggested name carries the view in use and today's date in ISO form, so reports of the
    // two views saved on the same day do not collide.
    const QString suggested = savelocation::suggestedPath(
        QStringLiteral("rights-overview-%1-%2.pdf")
            .arg(byCards() ? QStringLiteral("by-cards") : QStringLiteral("by-tables"),
                 QDate::currentDate().toString(Qt::ISODate)));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), suggested,
                                                QStringLiteral("PDF files (*.pdf)"));
    // An empty path means the dialog was cancelled; otherwise the report is written through a
    // callback to savePdf with the chosen path.
    if (!path.isEmpty())
        savelocation::savePdfChosen(path, QStringLiteral("The rights overview was"),
                                    [this](const QString &chosen) { savePdf(chosen); });
}

void RightsOverviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show re-reads the tables, so the window reflects changes made while it was hidden; the
    // call goes through guarded() like the signal handlers.
    guarded([this] { reload(); })();
}
