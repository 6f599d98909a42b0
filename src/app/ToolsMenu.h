#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class CardRegisterWindow;
class QAction;
class QMenu;
class SettingsStore;
class TForm1;
struct ProgramState;

// The "Tools" menu, which stands before "Help": the capabilities beyond the card work, each in a
// window of its own. It owns the menu, its items and the windows they open; the main window only
// makes it and hands it the services it needs (its tables, pages and role). Each group of items is
// added by a file of its own (ToolsMenu*.cpp); a further tool window is one addWindowItem call.
class ToolsMenu : public QObject {
    Q_OBJECT
public:
    ToolsMenu(TForm1 &form, ProgramState &state, SettingsStore &settings);
    ~ToolsMenu() override;

    QMenu *menu() const { return m_menu; }
    QWidget *window(const QString &objectName) const { return m_windows.value(objectName); }

    // An item that opens a tool window: made by make() on first use (the window takes the main
    // window as parent), then beforeShow(window) on each opening, then shown and brought to the
    // front. Returns the item, named objectName.
    QAction *addWindowItem(const QString &caption, const QString &objectName, const QString &toolTip,
                           const QString &windowName, std::function<QWidget *()> make,
                           std::function<void(QWidget *)> beforeShow = {});

    // The automatic backup before a group's "Remove", once the pages exist (ToolsMenuBackup.cpp).
    void addBackupHooks();

    // "Back up tables..." and "Restore tables..." (ToolsMenuBackup.cpp). The clicks ask for the
    // archive with a file dialog and hand it to the two below, which tell the operator how it went.
    // A restore is the administrator's only; it asks for a confirmation first.
    void BackUpTablesClick();
    void RestoreTablesClick();
    void BackUpTablesTo(const QString &archivePath);
    void RestoreTablesFrom(const QString &archivePath);

    // The card register (ToolsMenuRegister.cpp): after each card written, an open window reads the
    // register again.
    void reloadCardRegisterWindow();
    CardRegisterWindow *cardRegisterWindow() const;

    QAction *CardRegister1 = nullptr; // "Card register..."
    QAction *FindUser = nullptr;      // "Find user...", Ctrl+F
    QAction *BackUpTables = nullptr;  // "Back up tables..."
    QAction *RestoreTables = nullptr; // "Restore tables...", hidden in the user role

private:
    void addRegisterTools();   // ToolsMenuRegister.cpp
    void addStaleTools();      // ToolsMenuStale.cpp
    void addVerifyCardsItem(); // ToolsMenuRegister.cpp
    void addFinderTools();     // ToolsMenuFinder.cpp
    void addExchangeTools();   // ToolsMenuExchange.cpp
    void addBackupTools();     // ToolsMenuBackup.cpp
    void addOverviewTools();   // ToolsMenuOverview.cpp

    TForm1 &m_form;
    ProgramState &m_state;
    SettingsStore &m_settings;
    QMenu *m_menu = nullptr;
    QHash<QString, QPointer<QWidget>> m_windows;
};
