#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class CardRegister;
class CardRegisterModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

// The window of the card register: the cards written, newest first, a filter that narrows them
// as one types, a button that makes a card's holder the current user, the export of the list as
// shown to a CSV file, and the cards of the selected holder that are still out there.
class CardRegisterWindow : public QWidget {
    Q_OBJECT
public:
    explicit CardRegisterWindow(const QString &workingDirectory, QWidget *parent = nullptr);
    ~CardRegisterWindow() override;

    // The INDEX of the user with this NUMBER, nothing when there is none (set by the program).
    std::function<std::optional<int>(qint64 number)> userIndex;
    // The file the export writes to; an empty answer cancels. Asks with a file dialog unless replaced.
    std::function<QString(const QString &suggested)> chooseExportFile;

    // Reads the register again. One that cannot be read shows no cards, and the count says why.
    void reload();
    void exportTo(const QString &path) const; // the rows as shown; throws PlatformError
    CardRegisterModel *model() const { return m_model; }

signals:
    void userChosen(qint64 holderNumber);

private:
    void selectionChanged();
    void showCardsOutThere(int row);
    void exportClicked();
    int currentRow() const;

    QString m_workingDirectory;
    CardRegisterModel *m_model;
    QLineEdit *m_filter;
    QTableView *m_table;
    QPushButton *m_makeCurrent;
    QPushButton *m_export;
    QLabel *m_count;
    QLabel *m_outThereTitle;
    QListWidget *m_outThere;
    QString m_readFailure; // "card register unreadable: ..." after a reload that failed
};
