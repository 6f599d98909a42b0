/*
 * Builds the setting page. Three boxes each write one value (system code, administrator password,
 * user password) to the settings key and then to ProgramState. Two buttons open the download page
 * and a mail message. Each Write handler writes the store inside a scoped key and updates the
 * state only if no write threw, then confirms with a message box. The system code handler also
 * uses the Old code edit given by setOldCodeEdit, and clamps the code into its range before
 * saving.
 */
#include "app/SettingPage.h"

#include "app/Contact.h"
#include "platform/base/IntegerText.h"
#include "platform/registry/SettingsStore.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "state/ProgramState.h"
#include "state/SettingsDefaults.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The inclusive range that Button5Click clamps the system code into.
constexpr int32_t LowestSystemCode = 1;
constexpr int32_t HighestSystemCode = 1000000;

// Caption of every confirmation box on this page.
const QString Caption = QStringLiteral("Konfiguration");
} // namespace

SettingPage::SettingPage(ProgramState &state, SettingsStore &store, QWidget *parent)
    : QWidget(parent), m_state(state), m_store(store)
{
    setObjectName(QStringLiteral("SettingPage"));
    setAccessibleName(QStringLiteral("Setting"));

    QGroupBox *systemCodeBox =
        addWriteBox(QStringLiteral("SystemCodeBox"), QStringLiteral("System code"), Edit1,
                    QStringLiteral("Edit1"), Button5, QStringLiteral("Button5"), QRect(16, 16, 265, 97));
    auto *range = new QLabel(QStringLiteral("Number range 1...1 000 000"), systemCodeBox);
    range->setObjectName(QStringLiteral("SystemCodeRangeLabel"));
    range->setGeometry(12, 22, 240, 16);
    // Moved below the range label: the label spans y 22 to 38 and would cover the edit at
    // addWriteBox's y of 30.
    Edit1->move(12, 52);
    Button5->move(166, 50);

    addWriteBox(QStringLiteral("AdminPasswordBox"), QStringLiteral("Admin's password"), Edit6,
                QStringLiteral("Edit6"), Button15, QStringLiteral("Button15"), QRect(16, 128, 265, 73));
    addWriteBox(QStringLiteral("UserPasswordBox"), QStringLiteral("User's password"), Edit8,
                QStringLiteral("Edit8"), Button11, QStringLiteral("Button11"), QRect(16, 216, 265, 73));

    Button16 = addContactButton(QStringLiteral("Update"), Contact::webHost(), QStringLiteral("Button16"),
                                QPoint(330, 24));
    Button17 = addContactButton(QStringLiteral("Send comments and  questions"), Contact::mailAddress(),
                                QStringLiteral("Button17"), QPoint(330, 92));

    connect(Button5, &QPushButton::clicked, this, guarded([this] { Button5Click(); }));
    connect(Button15, &QPushButton::clicked, this, guarded([this] { Button15Click(); }));
    connect(Button11, &QPushButton::clicked, this, guarded([this] { Button11Click(); }));
    connect(Button16, &QPushButton::clicked, this, guarded([this] { Button16Click(); }));
    connect(Button17, &QPushButton::clicked, this, guarded([this] { Button17Click(); }));
}

// Creates a captioned group box holding an edit and a Write button at fixed positions. edit and
// button are output references that receive the new controls, which the box owns as their Qt
// parent.
QGroupBox *SettingPage::addWriteBox(const QString &name, const QString &caption, QLineEdit *&edit,
                                    const QString &editName, QPushButton *&button, const QString &buttonName,
                                    const QRect &geometry)
{
    auto *box = new QGroupBox(caption, this);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setGeometry(geometry);

    edit = new QLineEdit(box);
    edit->setObjectName(editName);
    edit->setAccessibleName(caption);
    edit->setGeometry(12, 30, 140, 21);

    button = new QPushButton(QStringLiteral("Write"), box);
    button->setObjectName(buttonName);
    button->setAccessibleName(QStringLiteral("Write"));
    button->setAccessibleDescription(caption);
    button->setGeometry(166, 28, 85, 25);
    return box;
}

// Places the label at the given point and the button 20 pixels below it, both 280 pixels wide; the
// button shows the host or address and the label gives its purpose.
QPushButton *SettingPage::addContactButton(const QString &labelText, const QString &caption,
                                           const QString &buttonName, const QPoint &at)
{
    auto *label = new QLabel(labelText, this);
    label->setObjectName(buttonName + QStringLiteral("Label"));
    label->setGeometry(at.x(), at.y(), 280, 16);

    auto *button = new QPushButton(caption, this);
    button->setObjectName(buttonName);
    button->setAccessibleName(caption);
    button->setAccessibleDescription(labelText);
    button->setGeometry(at.x(), at.y() + 20, 280, 25);
    return button;
}

void SettingPage::setOldCodeEdit(QLineEdit *oldCodeEdit)
{
    // May stay null, in which case Button5Click skips the edit and stores the previous code
    // directly.
    m_oldCodeEdit = oldCodeEdit;
}

void SettingPage::Button5Click()
{
    // The code that was current moves into "Old code" first, whatever happens next.
    const QString previousCode = QString::number(m_state.SystemCode);
    if (m_oldCodeEdit)
        m_oldCodeEdit->setText(previousCode);

    // Each clamp reparses the edit text, so 2000000 is shown as 1000000 and 0 as 1, and the edit
    // then holds exactly what is stored.
    if (StrToInt(Edit1->text()) > HighestSystemCode)
        Edit1->setText(QString::number(HighestSystemCode));
    if (StrToInt(Edit1->text()) < LowestSystemCode)
        Edit1->setText(QString::number(LowestSystemCode));

    {
        // A key removed while the program runs is not recreated: the writes then fail with the
        // store's message and nothing is confirmed.
        OpenSettingsKey key(m_store, settings::KeyName, false);
        // The old code is the one set just above, or the previous code itself when no edit was
        // given.
        m_store.writeString(settings::OldSystemCode, m_oldCodeEdit ? m_oldCodeEdit->text() : previousCode);
        m_store.writeString(settings::SystemCode, Edit1->text());
    }
    // Reached only if both writes succeeded. A throw skips this update and the confirmation, but
    // the Old code edit has already changed by then.
    m_state.SystemCode = StrToInt(Edit1->text());
    ShowMessage(QStringLiteral("System code was recorded"), Caption);
}

void SettingPage::Button15Click()
{
    const QString password = Edit6->text();
    {
        OpenSettingsKey key(m_store, settings::KeyName, false);
        // The password is written exactly as typed, an empty one included, with no check of length
        // or content.
        m_store.writeString(settings::AdminPassword, password);
    }
    // Updated only after the write returned, so a failed write leaves m_state.AdminPassword as it
    // was.
    m_state.AdminPassword = password;
    ShowMessage(QStringLiteral("The administrator password of programme was recorded"), Caption);
}

void SettingPage::Button11Click()
{
    const QString password = Edit8->text();
    {
        OpenSettingsKey key(m_store, settings::KeyName, false);
        m_store.writeString(settings::UserPassword, password);
    }
    // Same order as the administrator password: the store is written first, then the state.
    m_state.UserPassword = password;
    ShowMessage(QStringLiteral("User password was recorded"), Caption);
}

void SettingPage::Button16Click()
{
    // The download page opens maximised, while the mail link below opens in a normal window.
    ShellOpen(Contact::downloadPage(), ShellShowMode::Maximised);
}

void SettingPage::Button17Click()
{
    ShellOpen(Contact::mailUrl(), ShellShowMode::Normal);
}
