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
#include "platform/ui/HandlerGuard.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"
#include "register/CardRegisterSnapshot.h"
#include "state/ProgramState.h"

#include <QPushButton>
#include <QRadioButton>

void TForm1::createCardWork(TForm3 &form3, TForm4 &form4)
{
    form4.setDataSource(DataSource1);
    m_cardRegister = std::make_unique<CardRegister>(m_workingDirectory);
    m_issueRecorder = std::make_unique<IssueRecorder>(
        *m_cardRegister,
        [this] { return m_userRole ? QStringLiteral("User") : QStringLiteral("Administrator"); },
        [this] { tools->reloadCardRegisterWindow(); });
    m_cardWriter = std::make_unique<CardWriter>(*m_link, form3, *Timer1);
    m_cardWriter->setVerifyAfterWrite([this] { return m_state.VerifyCards; });
    m_cardReader = std::make_unique<CardReader>(
        m_state, *m_link, form3, form4, *Timer1, *Table1, [this](int32_t systemCode, int32_t cardNumber) {
            return CardRegisterSnapshot::read(m_cardRegister->filePath())
                .cardsOfHolder(systemCode, cardNumber);
        });
    m_userCards = std::make_unique<UserCardIssuer>(m_state, *m_cardWriter, *Table1, *Table3,
                                                   *usersPage->CBox2, m_issueRecorder.get());
    m_withdrawals =
        std::make_unique<WithdrawalIssuer>(m_state, *m_cardWriter, *Table1, m_issueRecorder.get());
    m_readerCards = std::make_unique<ReaderCardIssuer>(
        m_state, *m_cardWriter, *Table2,
        ReaderCardOptions{readersPage->RadioButton1, readersPage->RadioButton2, readersPage->RadioButton3,
                          readersPage->Edit2, readersPage->Label17, readersPage->CheckBox1},
        m_issueRecorder.get());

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
