#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

// One card the program wrote, as the card register keeps it.
enum class CardKind {
    UserCard,   // "Program" without " Duplicate card"
    Duplicate,  // "Program" with " Duplicate card": the index was raised
    Withdrawal, // "Delete withdrawal "
    ReaderCard, // "Save to card"
};

// What the read after the write found (verification off: NotVerified).
enum class Verification {
    NotVerified,
    Verified,  // the card answered with the code just written
    NoAnswer,  // fewer than five bytes: no card on the programmer
    OtherCode, // another card code: see CardRecord::codeRead
};

// How the attempt to write the card ended. A record is appended "being written" before the first
// block frame is sent and completed once the write (and the read after it) has ended, so that no
// card can be out there without its record.
enum class CardOutcome {
    Written,        // the write reached the programmer and the read after it, if any, found the card
    Failed,         // the link was lost during the write, or the read after it found the card wrong
    BeingWritten,   // the write is under way, or the program ended before it was completed
    UnknownOutcome, // left being written by a program that ended during the write, and so told
};

struct CardRecord {
    QDateTime when; // local date and time, to the second
    CardKind kind = CardKind::UserCard;

    // The card code written.
    int32_t systemCode = 0;
    int32_t cardNumber = 0;
    int index = 0;

    // User cards, duplicates and withdrawal cards: the holder at the time of the write.
    qint64 holderNumber = 0; // NUMBER
    QString surname;
    QString name;
    // User cards and duplicates: the group and its twelve rights bytes as written (R1..R12).
    QString group;
    QByteArray rights;

    // Reader configuration cards: the reader (ID_CZYT, NAME, TIME, the flags byte of block 5) and
    // the mode, "New reader", "Existing reader" or "Change system code".
    int readerNumber = 0;
    QString readerName;
    int relayTime = 0;
    int flags = 0;
    QString mode;

    QString role; // "Administrator" or "User"
    Verification verification = Verification::NotVerified;
    // OtherCode: the code read, as system code, card number and index, e.g. "1/7/2".
    QString codeRead;
    CardOutcome outcome = CardOutcome::Written;

    // The card is out there as recorded: written, and not found wrong by the read after it.
    bool countsAsWritten() const { return outcome == CardOutcome::Written; }
    // The write was not completed: no one knows what the card holds (being written, unknown outcome).
    bool outcomeUnknown() const
    {
        return outcome == CardOutcome::BeingWritten || outcome == CardOutcome::UnknownOutcome;
    }
};
