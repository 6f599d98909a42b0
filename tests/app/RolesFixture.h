/*
 * Builds a tab widget in one parent window. Its pages hold empty controls named as on the real
 * Users, Groups and Readers pages, beside a real SettingPage that shares the fixture's
 * ProgramState and settings store. Tests look controls up by object name and compare their enabled
 * state against three fixed lists: restrictedNames, insideReaderBoxes for the children of the two
 * reader group boxes, and stillEnabledNames. The lists are plain data, so they do not follow
 * changes to the code under test.
 */
#pragma once

#include "app/SettingPage.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "state/ProgramState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

// A main window as the user role meets it: the real Setting page beside stand-ins of the Users,
// Groups and Readers pages that carry the controls of those pages under their names.
struct RolesFixture {
    QTemporaryDir settingsDir;
    // Declared after settingsDir because its initializer reads that folder's path.
    RegFileSettingsStore store{settingsDir.path()};
    // state and store come before window, so they outlive the Setting page that window destroys
    // along with its children.
    ProgramState state;
    QWidget window;
    // The notebook owns the page after addTab; this pointer only gives tests direct access to it.
    SettingPage *setting = nullptr;

    RolesFixture()
    {
        auto *notebook = new QTabWidget(&window);
        // The notebook is named so it can be found and checked like the other controls.
        notebook->setObjectName(QStringLiteral("Zakladka"));

        // Pages start without a parent. addTab reparents them under the notebook, so window ends
        // up owning everything.
        auto *users = new QWidget;
        add<QTableView>(users, "DBGrid1");
        add<QPushButton>(users, "Button4"); // "Program"
        add<QCheckBox>(users, "CBox2");     // " Duplicate card"
        add<QPushButton>(users, "Button2"); // "Read"
        add<QPushButton>(users, "Button3"); // "Delete withdrawal "
        add<QPushButton>(users, "Button9");
        add<QPushButton>(users, "Button7");
        add<QPushButton>(users, "SpeedButton4");
        add<QPushButton>(users, "SpeedButton3");
        notebook->addTab(users, QStringLiteral("Users"));

        auto *groups = new QWidget;
        add<QTableView>(groups, "DBGrid2");
        add<QCheckBox>(groups, "DBCheckBox1");
        add<QPushButton>(groups, "Button1");
        add<QPushButton>(groups, "Button10");
        add<QPushButton>(groups, "Button13");
        add<QPushButton>(groups, "Button14");
        add<QPushButton>(groups, "SpeedButton5");
        add<QPushButton>(groups, "SpeedButton6");
        notebook->addTab(groups, QStringLiteral("Groups"));

        auto *readers = new QWidget;
        add<QTableView>(readers, "DBGrid3");
        add<QPlainTextEdit>(readers, "DBMemo3");
        // The options and parameters controls are built inside their group boxes, so their enabled
        // state follows the boxes'.
        auto *options = add<QGroupBox>(readers, "GroupBox1");
        add<QRadioButton>(options, "RadioButton1");
        add<QRadioButton>(options, "RadioButton2");
        add<QRadioButton>(options, "RadioButton3");
        add<QLineEdit>(options, "Edit2");
        add<QCheckBox>(options, "CheckBox1");
        add<QPushButton>(options, "Button12");
        auto *parameters = add<QGroupBox>(readers, "GroupBox3");
        add<QLineEdit>(parameters, "DBEdit3");
        add<QComboBox>(parameters, "DBComboBox1");
        add<QLineEdit>(parameters, "DBEdit4");
        add<QCheckBox>(parameters, "DBCheckBox97");
        add<QPushButton>(readers, "Button6");
        add<QPushButton>(readers, "Button8");
        add<QPushButton>(readers, "SpeedButton1");
        add<QPushButton>(readers, "SpeedButton2");
        notebook->addTab(readers, QStringLiteral("Readers"));

        setting = new SettingPage(state, store);
        notebook->addTab(setting, QStringLiteral("Setting"));
    }

    // Every control the user role disables, written out here rather than taken from the code.
    static QStringList restrictedNames()
    {
        return {QStringLiteral("GroupBox1"),    QStringLiteral("GroupBox3"), QStringLiteral("SpeedButton1"),
                QStringLiteral("SpeedButton2"), QStringLiteral("Button5"),   QStringLiteral("Button6"),
                QStringLiteral("Button8"),      QStringLiteral("Button15"),  QStringLiteral("Button11"),
                QStringLiteral("Button12"),     QStringLiteral("Edit1"),     QStringLiteral("Edit6"),
                QStringLiteral("Edit8")};
    }

    // These children of GroupBox1 and GroupBox3 are listed apart because Qt reports a child of a
    // disabled widget as disabled, whatever its own flag. Button12 sits in GroupBox1 but is
    // already in restrictedNames.
    static QStringList insideReaderBoxes()
    {
        return {
            QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3"),
            QStringLiteral("Edit2"),        QStringLiteral("CheckBox1"),    QStringLiteral("DBEdit3"),
            QStringLiteral("DBComboBox1"),  QStringLiteral("DBEdit4"),      QStringLiteral("DBCheckBox97")};
    }

    // What the user role keeps: the Users and Groups pages, the readers grid and note, and the
    // update and mail buttons.
    static QStringList stillEnabledNames()
    {
        // Button16 and Button17 are not built here, so they too can only come from the Setting
        // page.
        return {
            QStringLiteral("Zakladka"),     QStringLiteral("DBGrid1"),      QStringLiteral("Button4"),
            QStringLiteral("CBox2"),        QStringLiteral("Button2"),      QStringLiteral("Button3"),
            QStringLiteral("Button9"),      QStringLiteral("Button7"),      QStringLiteral("SpeedButton4"),
            QStringLiteral("SpeedButton3"), QStringLiteral("DBGrid2"),      QStringLiteral("DBCheckBox1"),
            QStringLiteral("Button1"),      QStringLiteral("Button10"),     QStringLiteral("Button13"),
            QStringLiteral("Button14"),     QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton6"),
            QStringLiteral("DBGrid3"),      QStringLiteral("DBMemo3"),      QStringLiteral("Button16"),
            QStringLiteral("Button17")};
    }

private:
    // Creating the control with a parent hands its deletion to that parent. The name set here is
    // what lookups by object name match.
    template<typename Control> static Control *add(QWidget *parent, const char *name)
    {
        auto *control = new Control(parent);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }
};
