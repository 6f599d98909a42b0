#pragma once

#include "register/CardRecord.h"

#include <QByteArray>
#include <QList>
#include <functional>

struct ProgramState;
class ProgrammerLink;
class QTimer;
class Table;
class TForm3;
class TForm4;

// Card reading: "Read" sends the read command, and Timer1 carries the read on in three ticks of
// 100 ms: the second tick empties ReceiveBuffer and sends the command again, the third parses the
// first five bytes that answered it as a card code, checks the system code, makes the card's user
// current in the users table and shows TForm4. The progress window TForm3 is shown meanwhile. Given
// the card register's cards of a holder, TForm4's last row tells whether a user card is the holder's current
// one, a superseded or withdrawn one, or one the register does not know.
//
// The constructor gives Timer1 its 100 ms interval and connects its ticks to Timer1Timer (through
// the handler guard); the owner connects "Read" to Button2Click.
class CardReader {
public:
    // The card register's cards with this system code and card number (at least those); it may throw
    // PlatformError for a register that cannot be read.
    using RegisterLookup = std::function<QList<CardRecord>(int32_t systemCode, int32_t cardNumber)>;

    CardReader(ProgramState &state, ProgrammerLink &link, TForm3 &form3, TForm4 &form4, QTimer &Timer1,
               Table &users, RegisterLookup registerLookup = {});
    CardReader(const CardReader &) = delete;
    CardReader &operator=(const CardReader &) = delete;

    void Button2Click(); // "Read"
    void Timer1Timer();

private:
    void sendReadCommand();
    void identify(const QByteArray &received);
    void finish();
    void raiseGauge(int by);
    void showCardStatus(int32_t systemCode, int32_t cardNumber, int index);

    ProgramState &m_state;
    ProgrammerLink &m_link;
    TForm3 &m_form3;
    TForm4 &m_form4;
    QTimer &m_timer1;
    Table &m_users;
    RegisterLookup m_registerLookup;
};
