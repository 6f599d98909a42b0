/*
 * Builds the find-user window: a search field, a table over FoundUsersModel and a count line.
 * Typing narrows the shared UserSearch through the model and selects the first row. Enter or a
 * double click emits userChosen with the selected number. A change to the users table only marks
 * the search stale, and the table is read again when the window is shown or next activated.
 * Changes made while a choice is being emitted are not counted.
 */
#include "overview/FindUserWindow.h"

#include "overview/FoundUsersModel.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/ToolWindowFrame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

FindUserWindow::FindUserWindow(const Table &users, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_users(users), m_model(new FoundUsersModel(m_search, this))
{
    setObjectName(QStringLiteral("FindUserWindow"));
    setWindowTitle(QStringLiteral("Find user"));
    new ToolWindowFrame(this, QStringLiteral("finduser.html"));

    SearchText = new QLineEdit(this);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    SearchText->setAccessibleName(QStringLiteral("Find user"));
    SearchText->setPlaceholderText(QStringLiteral("Surname, name, group or number"));
    SearchText->setClearButtonEnabled(true);
    // Both filters send key presses through eventFilter: arrows from the text field go to the
    // list, and Enter on the list makes a choice.
    SearchText->installEventFilter(this);

    UserList = new QTableView(this);
    UserList->setObjectName(QStringLiteral("UserList"));
    UserList->setAccessibleName(QStringLiteral("Users found"));
    UserList->setModel(m_model);
    UserList->setSelectionBehavior(QAbstractItemView::SelectRows);
    UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    UserList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of moving between its cells.
    UserList->setTabKeyNavigation(false);
    UserList->setWordWrap(false);
    UserList->verticalHeader()->hide();
    UserList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    UserList->verticalHeader()->setDefaultSectionSize(UserList->fontMetrics().height() + 4);
    UserList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    UserList->horizontalHeader()->setStretchLastSection(true);
    UserList->setColumnWidth(FoundUsersModel::NumberColumn, 70);
    UserList->setColumnWidth(FoundUsersModel::SurnameColumn, 150);
    UserList->setColumnWidth(FoundUsersModel::NameColumn, 120);
    UserList->installEventFilter(this);

    FoundCount = new QLabel(this);
    FoundCount->setObjectName(QStringLiteral("FoundCount"));
    auto *hint =
        new QLabel(QStringLiteral("Enter or a double click makes the user current on the Users page."), this);
    hint->setObjectName(QStringLiteral("ChooseHint"));
    hint->setWordWrap(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FoundCount, 1);
    bottom->addWidget(ToolWindowFrame::closeButton(this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SearchText);
    layout->addWidget(UserList, 1);
    layout->addWidget(hint);
    layout->addLayout(bottom);
    resize(540, 420);

    connect(SearchText, &QLineEdit::textChanged, this, guarded([this] { narrow(); }));
    connect(SearchText, &QLineEdit::returnPressed, this, guarded([this] { chooseSelected(); }));
    connect(UserList, &QTableView::doubleClicked, this, guarded([this] { chooseSelected(); }));
    // A handler of userChosen may change the users table. m_choosing keeps that change from
    // marking the list stale.
    const auto markStale = [this] {
        if (!m_choosing)
            m_stale = true;
    };
    connect(&users, &Table::dataChanged, this, markStale);
    connect(&users, &Table::structureChanged, this, markStale);
}

void FindUserWindow::reload()
{
    m_search.load(m_users);
    m_stale = false;
    // The model is reset after loading, before narrowing, so the view drops rows that point into
    // the old list.
    m_model->reset();
    narrow();
}

qint64 FindUserWindow::selectedNumber() const
{
    const QModelIndex current = UserList->currentIndex();
    // A current index on a row that is not selected does not count, so a cleared selection also
    // gives -1.
    if (!current.isValid() || !UserList->selectionModel()->isRowSelected(current.row()))
        return -1;
    return m_model->numberAt(current.row());
}

bool FindUserWindow::event(QEvent *event)
{
    // Only a stale window that is visible reloads on activation. A hidden one reloads in showEvent
    // instead.
    if (event->type() == QEvent::WindowActivate && m_stale && isVisible())
        guarded([this] { reload(); })();
    return QWidget::event(event);
}

void FindUserWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every show reloads, stale or not, and narrow applies the kept text to the fresh list.
    guarded([this] { reload(); })();
    // The text of the last search, selected: typing replaces it, Enter chooses again.
    SearchText->selectAll();
    SearchText->setFocus();
}

bool FindUserWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Navigation keys typed in the search field are sent to the list as a new key press with the
    // same modifiers, and the field never sees them.
    if (watched == SearchText &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        QKeyEvent forwarded(QEvent::KeyPress, key, static_cast<QKeyEvent *>(event)->modifiers());
        QCoreApplication::sendEvent(UserList, &forwarded);
        return true;
    }
    // Enter is consumed here, so it chooses the row instead of reaching the list's own handling.
    if (watched == UserList && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        guarded([this] { chooseSelected(); })();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindUserWindow::narrow()
{
    m_model->narrow(SearchText->text());
    // For example, 3 matches among 120 loaded users read "3 of 120 users".
    FoundCount->setText(QStringLiteral("%1 of %2 users").arg(m_model->rowCount()).arg(m_search.userCount()));
    selectFirstRow();
}

void FindUserWindow::selectFirstRow()
{
    // With no match, nothing is selected, so selectedNumber gives -1 and a choice does nothing.
    if (m_model->rowCount() == 0)
        return;
    UserList->selectRow(0);
}

void FindUserWindow::chooseSelected()
{
    const qint64 number = selectedNumber();
    if (number < 0)
        return;
    m_choosing = true;
    // The guard clears m_choosing even when a userChosen handler throws.
    const auto done = qScopeGuard([this] { m_choosing = false; });
    emit userChosen(number);
}
