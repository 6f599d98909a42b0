#pragma once

#include "card/CardCode.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "issuing/IssueRecorder.h"
#include "issuing/ReaderCardIssuer.h"
#include "issuing/RightsPayload.h"
#include "issuing/UserCardIssuer.h"
#include "issuing/WithdrawalIssuer.h"
#include "link/ProgrammerLink.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"
#include "state/ProgramState.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

// A card as the six block write frames in the transmit trace carry it.
struct WrittenCard {
    std::array<uint8_t, 8> codeFrame{};
    CardPayload payload{};
    std::array<uint8_t, 4> password{};

    bool carriesCode(int32_t systemCode, int32_t cardNumber, int index) const
    {
        return codeFrame ==
               EncodeCodeFrame(MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index)));
    }
    QByteArray payloadHex() const
    {
        return QByteArray(reinterpret_cast<const char *>(payload.data()), 16).toHex(' ').toUpper();
    }
};

struct UserRecord {
    int number;
    QString group;
    int index;
    QString info = {};
};

struct GroupRecord {
    QString name;
    QList<int> readers;
};

struct ReaderRecord {
    int number;
    int time;
    bool prox;
    bool emulation;
};

// The three tables in a temporary folder, the Users and Readers pages over them, and the card write
// sequence over a closed serial port, so that frames are only traced. Connected is 1 unless a test
// says otherwise; SendFrame then hands frames to the closed port, which drops them. Every card written
// is recorded in the card register of that folder, as the administrator's.
class IssuingFixture {
public:
    IssuingFixture(const QList<UserRecord> &users, const QList<GroupRecord> &groups,
                   const QList<ReaderRecord> &readers = {});

    QTemporaryDir dir;
    ProgramState state;
    SerialComponent rs;
    QTimer Timer3;
    QTimer Timer1;
    QStringList trace;
    std::unique_ptr<ProgrammerLink> link;
    TForm3 form3;
    std::unique_ptr<CardWriter> writer;
    std::unique_ptr<CardRegister> cardRegister;
    QString role = QStringLiteral("Administrator");
    std::unique_ptr<IssueRecorder> recorder;
    std::unique_ptr<Table> users;
    std::unique_ptr<Table> groups;
    std::unique_ptr<Table> readers;
    std::unique_ptr<UsersPage> usersPage;
    std::unique_ptr<ReadersPage> readersPage;
    std::unique_ptr<UserCardIssuer> userCards;
    std::unique_ptr<WithdrawalIssuer> withdrawals;
    std::unique_ptr<ReaderCardIssuer> readerCards;

    // The card of the last write, nothing when the trace holds no complete write.
    std::optional<WrittenCard> writtenCard() const;
    qint64 currentUserNumber();
    // NUMBER, INDEX and INFO of every user as stored in the file (read from a copy).
    QList<UserRecord> storedUsers() const;
};
