#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;
struct ProgramState;

// The "Setting" page of the notebook: the system code and the two operator passwords, each written
// into the settings key and the matching global by its own "Write" button, and the buttons that
// hand the download page and the mail address to the desktop.
class SettingPage : public QWidget {
    Q_OBJECT
public:
    SettingPage(ProgramState &state, SettingsStore &store, QWidget *parent = nullptr);

    // The "Old code" edit of the Readers page, which receives the code that was current whenever
    // a new system code is written. Without it the previous code is still stored.
    void setOldCodeEdit(QLineEdit *oldCodeEdit);

    void Button5Click();  // write the system code
    void Button15Click(); // write the administrator password
    void Button11Click(); // write the user password
    void Button16Click(); // open the download page
    void Button17Click(); // write a mail to the maker

    QLineEdit *Edit1 = nullptr; // system code; start-up loads it from the settings
    QLineEdit *Edit6 = nullptr; // administrator password, typed in clear
    QLineEdit *Edit8 = nullptr; // user password, typed in clear
    QPushButton *Button5 = nullptr;
    QPushButton *Button15 = nullptr;
    QPushButton *Button11 = nullptr;
    QPushButton *Button16 = nullptr;
    QPushButton *Button17 = nullptr;

private:
    QGroupBox *addWriteBox(const QString &name, const QString &caption, QLineEdit *&edit,
                           const QString &editName, QPushButton *&button, const QString &buttonName,
                           const QRect &geometry);
    QPushButton *addContactButton(const QString &labelText, const QString &caption, const QString &buttonName,
                                  const QPoint &at);

    ProgramState &m_state;
    SettingsStore &m_store;
    QLineEdit *m_oldCodeEdit = nullptr;
};
