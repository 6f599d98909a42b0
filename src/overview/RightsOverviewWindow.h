#pragma once

#include "overview/CardsOutThere.h"
#include "overview/RightsOverview.h"

#include <QWidget>
#include <functional>
#include <optional>

class PassersModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QTreeView;
class RightsGridModel;
class Table;

// "Rights overview": the groups against the 96 readers as a grid of cells, granted cells coloured,
// and beside it who may pass a chosen reader (the groups that grant it and their users) and which
// readers a chosen user may pass. "Print..." and "Save as PDF..." make a report of it with the
// date and the installation's system code. The window only reads the three tables, again each
// time it is shown. Its second view, "by the cards out there", colours the cells where cards out
// there open a reader the tables deny, with their number; its report then lists those cells.
class RightsOverviewWindow : public QWidget {
    Q_OBJECT
public:
    RightsOverviewWindow(const Table &groups, const Table &users, const Table &readers,
                         QWidget *parent = nullptr);
    ~RightsOverviewWindow() override;

    void setSystemCode(int systemCode) { m_systemCode = systemCode; }
    // What the cards out there open against the tables, worked out by the program for the view "by
    // the cards out there"; without it that view cannot be chosen.
    std::function<DeniedByCards(const RightsOverview &)> cardsOutThere;
    bool byCards() const;
    void reload(); // reads the tables again
    const RightsOverview &overview() const { return m_overview; }

    QString reportHtml() const;
    void savePdf(const QString &path) const; // PlatformError when the file cannot be written

    // Handlers
    void PrintButtonClick();
    void PdfButtonClick();

    QComboBox *View; // "by the tables", "by the cards out there"
    QLabel *Summary;
    QTableView *RightsGrid;
    QSpinBox *ReaderNumber;
    QLabel *ReaderName;
    QTreeView *Passers;
    QLabel *PassersCount;
    QLineEdit *UserNumber;
    QLabel *UserFound;
    QListWidget *UserReaders;
    QPushButton *PrintButton;
    QPushButton *PdfButton;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createPassersBox();
    QWidget *createUserBox();
    void showPassers();
    void showUserReaders();
    void showView();

    const Table &m_groups;
    const Table &m_users;
    const Table &m_readers;
    RightsOverview m_overview;
    std::optional<DeniedByCards> m_byCards;
    RightsGridModel *m_grid;
    PassersModel *m_passers;
    int m_systemCode = 0;
};
