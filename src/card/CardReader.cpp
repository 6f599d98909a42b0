/*
 * Drives a card read on a 100 ms repeating timer. The button shows the progress window, sends the
 * read command, waits 250 ms and restarts the tick count; the ticks then resend the command and
 * parse what answered it. The parse looks the card up in the users table and shows the card's
 * status through the register lookup. The tick count and receive buffer live in the shared program
 * state, so they are reset at each start.
 */
#include "card/CardReader.h"

#include "card/CardCode.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "link/Frame.h"
#include "link/ProgrammerLink.h"
#include "platform/base/Pause.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "register/CardStatus.h"
#include "state/ProgramState.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
constexpr int kTickInterval = 100;     // ms
constexpr int kFirstAnswerPause = 250; // ms after the first read command
constexpr int kResendTick = 2;
constexpr int kParseTick = 3;
constexpr int kGaugeStep = 10;
constexpr int kGaugeFull = 100;
} // namespace

CardReader::CardReader(ProgramState &state, ProgrammerLink &link, TForm3 &form3, TForm4 &form4,
                       QTimer &Timer1, Table &users, RegisterLookup registerLookup)
    : m_state(state), m_link(link), m_form3(form3), m_form4(form4), m_timer1(Timer1), m_users(users),
      m_registerLookup(std::move(registerLookup))
{
    m_timer1.setInterval(kTickInterval);
    m_timer1.setSingleShot(false);
    QObject::connect(&m_timer1, &QTimer::timeout, &m_timer1, guarded([this] { Timer1Timer(); }));
}

void CardReader::Button2Click()
{
    if (!m_state.Connected) {
        ShowMessage(QStringLiteral("Check connection."), QStringLiteral("No connection"));
        return;
    }
    {
        // Painted before the thread sleeps; bytes received meanwhile wait for the event loop.
        const SerialComponent::ReceiveHold hold(m_link.rs());
        m_form3.showNow();
    }
    sendReadCommand();
    Pause(kFirstAnswerPause);
    // ReadTick starts at 0, so the resend falls on the second tick and the parse on the third,
    // about 200 and 300 ms after the timer starts.
    m_state.ReceiveBuffer.clear();
    m_state.ReadTick = 0;
    m_timer1.start();
}

void CardReader::Timer1Timer()
{
    ++m_state.ReadTick;
    raiseGauge(kGaugeStep);
    if (m_state.ReadTick == kResendTick) {
        // Only the answer to this second command is parsed.
        m_state.ReceiveBuffer.clear();
        sendReadCommand();
    }
    if (m_state.ReadTick != kParseTick)
        return;

    m_form3.bar2->setValue(kGaugeFull);
    // Stopped before parsing, so no later tick runs while identify shows a message or the users
    // table throws.
    m_timer1.stop();
    // The progress window goes away however the read ends, an error of the users table included.
    struct Finisher {
        CardReader *reader;
        ~Finisher() { reader->finish(); }
    } finisher{this};
    identify(m_state.ReceiveBuffer);
}

void CardReader::sendReadCommand()
{
    m_link.SendFrame(AppendChecksum(toByteArray(kReadCommandHead)));
}

void CardReader::identify(const QByteArray &received)
{
    const std::optional<DecodedCardCode> code = DecodeReceivedCardCode(received);
    // Fewer than five bytes, as when no card answered, end the read with nothing shown.
    if (!code)
        return;
    if (code->systemCode != m_state.SystemCode) {
        ShowMessage(QStringLiteral("Comes from different system cards or lack card."),
                    QStringLiteral("Searching result"));
        return;
    }
    // locate makes the holder current, which the INDEX read in showCardStatus depends on; an
    // unknown nonzero card number shows nothing.
    if (m_users.locate(QStringLiteral("NUMBER"), code->cardNumber)) {
        m_form4.show();
        m_form4.Label1->setText(QString::number(code->index));
        showCardStatus(code->systemCode, code->cardNumber, code->index);
    } else if (code->cardNumber == 0) {
        ShowMessage(QStringLiteral("Configurational card"), QStringLiteral("Searching result"));
    }
}

void CardReader::showCardStatus(int32_t systemCode, int32_t cardNumber, int index)
{
    if (!m_registerLookup)
        return;
    m_form4.CardStatus1->clear();
    // A register that cannot be read is told on the status row; the rest of the read stands.
    QList<CardRecord> records;
    // A PlatformError from the lookup is shown in the status row and ends the status step; TForm4
    // stays shown.
    try {
        records = m_registerLookup(systemCode, cardNumber);
    } catch (const PlatformError &error) {
        m_form4.CardStatus1->setText(QStringLiteral("card register unreadable: %1").arg(error.message()));
        return;
    }
    const int userIndex = static_cast<int>(m_users.fieldByName(QStringLiteral("INDEX")).asInteger());
    m_form4.CardStatus1->setText(
        statusText(statusOfCard(records, systemCode, cardNumber, index, userIndex), userIndex));
}

void CardReader::finish()
{
    m_state.ReceiveBuffer.clear();
    m_form3.bar2->setValue(0);
    m_form3.hide();
}

void CardReader::raiseGauge(int by)
{
    // A negative value counts as 0 and the result stops at 100; from 0, ticks 1 to 3 give 10, 20
    // and 30 before tick 3 sets it full.
    m_form3.bar2->setValue(std::min(std::max(m_form3.bar2->value(), 0) + by, kGaugeFull));
}
