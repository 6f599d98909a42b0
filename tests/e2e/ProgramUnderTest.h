#pragma once

#include "SimulatorProcess.h"
#include "common/TestSupport.h"
#include "state/ProgramState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QAbstractButton;
class RegFileSettingsStore;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The whole program as the operator meets it: the four windows created in the program entry's
// order over three empty tables in a temporary working directory, settings in a temporary
// XDG_CONFIG_HOME with COM1 mapped to the simulated programmer's pseudo-terminal, and every
// message box recorded instead of shown. The pauses are the real ones.
//
// The helpers act through the window's controls, the way the operator does, on the page they
// belong to.
class ProgramUnderTest {
public:
    // prepareFolder, when given, makes the working directory's files in place of the three empty
    // tables (it runs before the program starts).
    explicit ProgramUnderTest(const std::function<void(const QString &folder)> &prepareFolder = {});
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest &) = delete;
    ProgramUnderTest &operator=(const ProgramUnderTest &) = delete;

    bool started() const { return m_form1 != nullptr && sim.isRunning(); }

    // Confirms the password on the start screen, then "Port" > "Connect".
    void logInAndConnect(const QString &password);

    // Setting page: writes the system code.
    void writeSystemCode(const QString &code);

    // Readers page: "Edit", "Add" until the highest reader number is `highest`, "Confirm".
    void addReadersUpTo(int highest);
    // Readers page: clicks the reader's row in the grid.
    void selectReader(int number);
    // Readers page: chooses the mode, sets "Clear memory of lost cards", presses "Save to card".
    void saveReaderCard(QAbstractButton *mode, bool clearLostCards = false);

    // Groups page: "Edit", "Add", ticks the rights given, "Confirm".
    void addGroupWithRights(const QList<int> &readers);
    // Groups page: "Edit", a click on the current group's right of this reader, "Confirm".
    void toggleGroupRight(int reader);
    // Users page: "Edit", "Add" (the new user gets the current group), types the surname, "Confirm".
    void addUser(const QString &surname);
    // Users page: clicks the user's row in the grid (rows in table order, from 0).
    void selectUserRow(int row);
    // Users page: sets " Duplicate card" and presses "Program" / "Delete withdrawal ".
    void program(bool duplicate);
    void withdraw();
    // Users page: presses "Read" and waits until the read has ended.
    bool read();
    // "Tools" > "Card register...": the window, shown.
    class CardRegisterWindow *openCardRegister();

    // The simulator's door reader n and the card on the programmer.
    QString present(int reader) { return sim.command(QStringLiteral("present %1").arg(reader)); }
    QString saveCard(const QString &name)
    {
        return sim.command(QStringLiteral("save ") + sim.filePath(name));
    }
    QString loadCard(const QString &name)
    {
        return sim.command(QStringLiteral("load ") + sim.filePath(name));
    }

    // The texts of the message boxes shown since the last call.
    QStringList takeMessages();

    TForm1 &form1() const { return *m_form1; }
    TForm3 &form3() const { return *m_form3; }
    TForm4 &form4() const { return *m_form4; }

    SimulatorProcess sim;
    ProgramState state;

private:
    void showPage(int index);
    void click(QAbstractButton *button);

    QTemporaryDir m_configHome;
    QTemporaryDir m_workingDirectory;
    bool m_hadConfigHome = false;
    QByteArray m_previousConfigHome;
    MessageRecorder m_boxes;
    qsizetype m_messagesTaken = 0;
    std::unique_ptr<RegFileSettingsStore> m_store;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
};
