#pragma once

#include "overview/RightsOverview.h"
#include "stale/StaleCards.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StaleListModel;
class Table;

// "Cards to rewrite": the holders whose card out there carries other rights than the tables give
// them now, those whose card opens a reader the tables deny first, headed by a count per reader;
// apart from them the cards of people who are gone. A filter narrows both as one types. "Write
// card" asks the program to write the selected holder's card as "Program" does; after a reload the
// row has left when the card counts as written, and the next holder is selected. The window reads
// the three tables and the card register again each time it is shown or activated, and writes
// nothing itself.
class StaleCardsWindow : public QWidget {
    Q_OBJECT
public:
    StaleCardsWindow(const Table &groups, const Table &users, const Table &readers, QString workingDirectory,
                     QWidget *parent = nullptr);
    ~StaleCardsWindow() override;

    void setSystemCode(int systemCode) { m_systemCode = systemCode; }
    // Reads the tables and the register again, keeping the selected holder or, when that row has
    // left, selecting the row that took its place. A table that cannot be read is a PlatformError.
    void reload();
    const stale::Lists &lists() const { return m_lists; }
    const RightsOverview &tablesNow() const { return m_now; }

    void exportTo(const QString &path) const; // both lists as CSV; PlatformError when it cannot be written
    QString reportHtml() const;
    void savePdf(const QString &path) const;
    // The file the export or the PDF goes to; an empty answer cancels. File dialogs unless replaced.
    std::function<QString(const QString &suggested)> chooseExportFile;
    std::function<QString(const QString &suggested)> choosePdfFile;

    QLabel *Note;
    QLabel *Counts;
    QLineEdit *Filter;
    QTableView *Holders;
    QTableView *GoneCards;
    QPushButton *WriteCard;
    QPushButton *MakeUserCurrent;
    QPushButton *ExportButton;
    QPushButton *PrintButton;
    QPushButton *PdfButton;

signals:
    void writeCardRequested(qint64 number);
    void userChosen(qint64 number);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void selectionChanged();
    QTableView *listView(StaleListModel *model, const QString &objectName, const QString &accessibleName);
    qint64 selectedHolder() const;
    qint64 selectedNumber() const;
    QString suggestedFile(const QString &extension) const;
    void print();

    const Table &m_groups;
    const Table &m_users;
    const Table &m_readers;
    QString m_workingDirectory;
    RightsOverview m_now;
    stale::Lists m_lists;
    StaleListModel *m_holders;
    StaleListModel *m_gone;
    QLabel *m_holdersTitle;
    QLabel *m_goneTitle;
    int m_systemCode = 0;
    bool m_freshFromShow = false; // the activation that follows a show needs no second reload
};
