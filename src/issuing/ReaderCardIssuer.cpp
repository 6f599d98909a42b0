/*
 * Builds and writes a reader configuration card from the readers table's current record and the
 * Options box. Button12Click checks the link, fills ReaderSettings and has ReaderCardPayload
 * encode blocks 3 to 6. It then picks the card's own system code from the chosen mode and hands
 * the record and payload to IssueCard. The radio button handlers only show or hide the old-code
 * edit.
 */
#include "issuing/ReaderCardIssuer.h"

#include "issuing/IssueCard.h"
#include "issuing/IssueRecorder.h"
#include "issuing/IssuingChecks.h"
#include "issuing/ReaderCardPayload.h"
#include "platform/base/IntegerText.h"
#include "platform/dbase/Table.h"
#include "platform/ui/MessageBox.h"
#include "state/ProgramState.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
constexpr int32_t kLowestSystemCode = 1;
constexpr int32_t kHighestSystemCode = 1000000;

const QString kErrorCaption = QStringLiteral("Error");
// Payload index 9: block 3 takes indexes 0 to 3, block 4 takes 4 to 7, and block 5 starts at 8
// with the relay time.
constexpr size_t kFlagsByte = 9; // block 5, byte 2

// The reader number as the card carries it; 0 for anything outside 1..96.
int readerNumber(qint64 value)
{
    // Zero is what ReaderBitAddressOf turns down, so a bad ID_CZYT ends in the range message
    // rather than a card.
    return value >= 1 && value <= kReaderCount ? static_cast<int>(value) : 0;
}
} // namespace

ReaderCardIssuer::ReaderCardIssuer(ProgramState &state, CardWriter &writer, Table &readers,
                                   const ReaderCardOptions &options, IssueRecorder *recorder)
    : m_state(state), m_writer(writer), m_readers(readers), m_options(options), m_recorder(recorder)
{}

void ReaderCardIssuer::Button12Click()
{
    if (!LinkOpen(m_state.Connected, QStringLiteral("Check connection.")))
        return;

    ReaderSettings settings;
    settings.systemCode = m_state.SystemCode;
    settings.reader = readerNumber(m_readers.fieldByName(QStringLiteral("ID_CZYT")).asInteger());
    // Only the low byte is kept: TIME 300 gives 44.
    settings.relayTime = static_cast<int>(m_readers.fieldByName(QStringLiteral("TIME")).asInteger() & 0xFF);
    settings.prox = m_readers.fieldByName(QStringLiteral("PROX")).asBoolean();
    settings.emulation = m_readers.fieldByName(QStringLiteral("EMULACJA")).asBoolean();
    settings.clearLostCards = m_options.CheckBox1->isChecked();
    // The payload is built before the mode is read, so a reader out of range is refused even when
    // no mode is chosen.
    const std::optional<CardPayload> payload = ReaderCardPayload(settings);
    if (!payload) {
        // An empty readers table reads as reader 0, which has no place in a user card.
        ShowMessage(QStringLiteral("Reader's number out of range 1...96 "), kErrorCaption);
        return;
    }

    std::optional<int32_t> cardSystemCode;
    QString mode;
    // The three buttons are tested in turn and a later one overwrites an earlier; with none
    // checked, cardSystemCode stays empty and the click ends without a message.
    if (m_options.RadioButton3->isChecked()) {
        cardSystemCode = ConfigurationCardSystemCode(ConfigurationMode::NewReader, m_state.SystemCode, 0);
        mode = QStringLiteral("New reader");
    }
    if (m_options.RadioButton1->isChecked()) {
        cardSystemCode =
            ConfigurationCardSystemCode(ConfigurationMode::ExistingReader, m_state.SystemCode, 0);
        mode = QStringLiteral("Existing reader");
    }
    if (m_options.RadioButton2->isChecked()) {
        const QString oldCodeText = m_options.Edit2->text();
        if (oldCodeText.isEmpty()) {
            ShowMessage(QStringLiteral("System password was not it passed."), kErrorCaption);
            return;
        }
        const int32_t oldCode = StrToInt(oldCodeText); // not a number: the conversion error
        if (oldCode < kLowestSystemCode || oldCode > kHighestSystemCode) {
            // The card code keeps 20 bits of system code; a code out of range would be cut into another.
            ShowMessage(QStringLiteral("Old code out of range 1...1 000 000 "), kErrorCaption);
            return;
        }
        cardSystemCode =
            ConfigurationCardSystemCode(ConfigurationMode::ChangeSystemCode, m_state.SystemCode, oldCode);
        mode = QStringLiteral("Change system code");
    }
    if (!cardSystemCode)
        return;
    CardRecord card;
    card.kind = CardKind::ReaderCard;
    card.systemCode = *cardSystemCode;
    card.readerNumber = settings.reader;
    card.readerName = m_readers.fieldByName(QStringLiteral("NAME")).asString();
    card.relayTime = settings.relayTime;
    // The flags come from the encoded payload, so the record shows exactly the byte the card
    // carries.
    card.flags = (*payload)[kFlagsByte];
    card.mode = mode;
    (void)IssueCard(m_writer, m_recorder, card, *payload); // nothing follows a configuration card
}

void ReaderCardIssuer::RadioButton1Click()
{
    showOldCode(false);
}

void ReaderCardIssuer::RadioButton2Click()
{
    showOldCode(true);
}

void ReaderCardIssuer::RadioButton3Click()
{
    showOldCode(false);
}

// Label and edit move together; only RadioButton2Click shows them.
void ReaderCardIssuer::showOldCode(bool visible)
{
    m_options.Label17->setVisible(visible);
    m_options.Edit2->setVisible(visible);
}
