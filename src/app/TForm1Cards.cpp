// The card work of the main window: the write sequence, card reading and the three kinds of card,
// over the link, the tables and the card windows TForm3 and TForm4.
#include "app/TForm1.h"

#include "app/ToolsMenu.h"
#include "card/CardReader.h"
#include "card/CardWriter.h"
#include "card/TForm4.h"
#include "issuing/IssueRecorder.h"
#include "issuing/ReaderCardIssuer.h"
#include "issuing/UserCardIssuer.h"
#include "issuing/WithdrawalIssuer.h"
#include "platform/base/PlatformError.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"
#include "register/CardRegisterSnapshot.h"
#include "state/ProgramState.h"

#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>

// The users data source is shown by the card information window. Every issuer shares one writer
// and one issue recorder.
void TForm1::createCardWork(TForm3 &form3, TForm4 &form4)
{
    form4.setDataSource(DataSource1);
    m_cardRegister = std::make_unique<CardRegister>(m_workingDirectory);
    // The role text is computed at each recording, so a record gets the role that is current when
    // it is made.
    m_issueRecorder = std::make_unique<IssueRecorder>(
        *m_cardRegister,
        [this] { return m_userRole ? QStringLiteral("User") : QStringLiteral("Administrator"); },
        [this] { tools->reloadCardRegisterWindow(); });
    m_cardWriter = std::make_unique<CardWriter>(*m_link, form3, *Timer1);
    // The flag is read at each write, so a change to VerifyCards after start-up takes effect
    // without rebuilding the writer.
    m_cardWriter->setVerifyAfterWrite([this] { return m_state.VerifyCards; });
    // Each read rebuilds the snapshot from the register file, so cards recorded since the last
    // read are included.
    m_cardReader = std::make_unique<CardReader>(
        m_state, *m_link, form3, form4, *Timer1, *Table1, [this](int32_t systemCode, int32_t cardNumber) {
            return CardRegisterSnapshot::read(m_cardRegister->filePath())
                .cardsOfHolder(systemCode, cardNumber);
        });
    // The user card issuer also takes the groups table and the Users page's CBox2 control.
    m_userCards = std::make_unique<UserCardIssuer>(m_state, *m_cardWriter, *Table1, *Table3,
                                                   *usersPage->CBox2, m_issueRecorder.get());
    m_withdrawals =
        std::make_unique<WithdrawalIssuer>(m_state, *m_cardWriter, *Table1, m_issueRecorder.get());
    m_readerCards = std::make_unique<ReaderCardIssuer>(
        m_state, *m_cardWriter, *Table2,
        ReaderCardOptions{readersPage->RadioButton1, readersPage->RadioButton2, readersPage->RadioButton3,
                          readersPage->Edit2, readersPage->Label17, readersPage->CheckBox1},
        m_issueRecorder.get());

    // The card buttons do nothing until these connections are made, which needs both windows and
    // the list pages.
    connect(usersPage->Button4, &QPushButton::clicked, this,
            guarded([this] { m_userCards->Button4Click(); }));
    connect(usersPage->Button3, &QPushButton::clicked, this,
            guarded([this] { m_withdrawals->Button3Click(); }));
    connect(usersPage->Button2, &QPushButton::clicked, this,
            guarded([this] { m_cardReader->Button2Click(); }));
    connect(readersPage->Button12, &QPushButton::clicked, this,
            guarded([this] { m_readerCards->Button12Click(); }));
    connect(readersPage->RadioButton1, &QRadioButton::clicked, this,
            guarded([this] { m_readerCards->RadioButton1Click(); }));
    connect(readersPage->RadioButton2, &QRadioButton::clicked, this,
            guarded([this] { m_readerCards->RadioButton2Click(); }));
    connect(readersPage->RadioButton3, &QRadioButton::clicked, this,
            guarded([this] { m_readerCards->RadioButton3Click(); }));
}

void TForm1::TellUnfinishedCards()
{
    // Without attached card windows there is no register, and so nothing to tell.
    if (!m_cardRegister)
        return; // no card work: the card windows were never attached
    QList<CardRecord> unfinished;
    try {
        // A read failure is not reported here. Start-up then goes on without the message.
        unfinished = m_cardRegister->settleUnfinished();
    } catch (const PlatformError &) {
        return; // a register that cannot be read is told where it is used: "Read", the writes, its window
    }
    if (unfinished.isEmpty())
        return;
    QStringList lines;
    // Reader configuration cards are listed by reader number. Every other kind is listed by the
    // holder's trimmed surname and name, holder number and card index, each line ending with the
    // time to the second.
    for (const CardRecord &card : std::as_const(unfinished)) {
        const QString when = card.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        lines << (card.kind == CardKind::ReaderCard
                      ? QStringLiteral("configuration card of reader %1, %2").arg(card.readerNumber).arg(when)
                      : QStringLiteral("%1 %2 (%3), index %4, %5")
                            .arg(card.surname.trimmed(), card.name.trimmed())
                            .arg(card.holderNumber)
                            .arg(card.index)
                            .arg(when));
    }
    ShowMessage(
        QStringLiteral("The program ended while these cards were being written, so whether they "
                       "were written is unknown:") +
            QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
            QStringLiteral("The card register keeps them as \"Unknown outcome\". Read each card to see "
                           "what it holds, and write it again if needed."),
        QStringLiteral("Card register"));
    // Reloads the register window so that it shows the cards just settled as of unknown outcome.
    tools->reloadCardRegisterWindow();
}

void TForm1::ProgramCurrentUser()
{
    // Takes the same path as the "Program" button. Card work must have been created first, since
    // m_userCards is used without a check.
    m_userCards->Button4Click();
}
