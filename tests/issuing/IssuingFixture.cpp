/*
 * Builds an issuing test bench in a temporary folder. It creates the program tables, fills users,
 * groups and readers from the given records, then builds the link, card writer, card register,
 * recorder, the Users and Readers pages and the three issuers, and wires the page buttons to the
 * issuers. The link's trace callbacks collect traced texts in trace, which writtenCard decodes
 * back into a card. storedUsers reads the users file from a copy, leaving the fixture's open table
 * alone.
 */
#include "IssuingFixture.h"

#include "common/TestSupport.h"
#include "records/TableSchemas.h"

#include <QFile>

namespace {
// Inserts and posts one record per entry, with the surname made from the number ("Surname 7" for
// 7). It then returns to the first record so the table starts there.
void fillUsers(Table &table, const QList<UserRecord> &records)
{
    for (const UserRecord &user : records) {
        table.insert();
        table.fieldByName(QStringLiteral("NUMBER")).setAsInteger(user.number);
        table.fieldByName(QStringLiteral("SURNAME"))
            .setAsString(QStringLiteral("Surname %1").arg(user.number));
        table.fieldByName(QStringLiteral("GROUP")).setAsString(user.group);
        table.fieldByName(QStringLiteral("INDEX")).setAsInteger(user.index);
        table.fieldByName(QStringLiteral("INFO")).setAsString(user.info);
        table.post();
    }
    table.first();
}

void fillGroups(Table &table, const QList<GroupRecord> &records)
{
    // IDs run from 1 in list order, so the first group gets ID_GRUPY 1.
    int id = 0;
    for (const GroupRecord &group : records) {
        table.insert();
        table.fieldByName(QStringLiteral("ID_GRUPY")).setAsInteger(++id);
        table.fieldByName(QStringLiteral("NAME")).setAsString(group.name);
        // Each listed reader number sets its boolean field P<n>: readers {1, 10} set P1 and P10.
        // The other P fields are left as inserted.
        for (int reader : group.readers)
            table.fieldByName(QStringLiteral("P%1").arg(reader)).setAsBoolean(true);
        table.post();
    }
    table.first();
}

void fillReaders(Table &table, const QList<ReaderRecord> &records)
{
    for (const ReaderRecord &reader : records) {
        table.insert();
        table.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(reader.number);
        table.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Reader %1").arg(reader.number));
        table.fieldByName(QStringLiteral("TIME")).setAsInteger(reader.time);
        table.fieldByName(QStringLiteral("PROX")).setAsBoolean(reader.prox);
        table.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(reader.emulation);
        table.post();
    }
    table.first();
}

std::unique_ptr<Table> openTable(const QString &path)
{
    auto table = std::make_unique<Table>(path);
    table->open();
    return table;
}
} // namespace

IssuingFixture::IssuingFixture(const QList<UserRecord> &userRecords, const QList<GroupRecord> &groupRecords,
                               const QList<ReaderRecord> &readerRecords)
{
    // The link below is built over this state, so it sees system code 1 and Connected 1 from the
    // start.
    state.SystemCode = 1;
    state.Connected = 1;
    // Only the second and third view callbacks act: one appends each traced text to trace, the
    // other empties it. So trace holds only what was traced since the last clear.
    link = std::make_unique<ProgrammerLink>(state, rs, Timer3,
                                            LinkView{[](const QString &) {},
                                                     [this](const QString &text) { trace.append(text); },
                                                     [this] { trace.clear(); }, [] {}});
    writer = std::make_unique<CardWriter>(*link, form3, Timer1);
    // Read at each call, so a test may switch VerifyCards after construction.
    writer->setVerifyAfterWrite([this] { return state.VerifyCards; });
    cardRegister = std::make_unique<CardRegister>(dir.path());
    // The role is read through this lambda each time, so changing role later changes what the
    // recorder sees.
    recorder = std::make_unique<IssueRecorder>(*cardRegister, [this] { return role; });

    schemas::createProgramTables(dir.path());
    users = openTable(dir.filePath(QStringLiteral("osoby.dbf")));
    groups = openTable(dir.filePath(QStringLiteral("grupa.dbf")));
    readers = openTable(dir.filePath(QStringLiteral("sprzet.dbf")));
    fillGroups(*groups, groupRecords);
    fillUsers(*users, userRecords);
    fillReaders(*readers, readerRecords);

    // The pages are built only after the tables are filled.
    usersPage = std::make_unique<UsersPage>(*users, *groups);
    readersPage = std::make_unique<ReadersPage>(*readers);

    // UserCardIssuer takes the Users page's CBox2, so usersPage must exist before it.
    userCards =
        std::make_unique<UserCardIssuer>(state, *writer, *users, *groups, *usersPage->CBox2, recorder.get());
    withdrawals = std::make_unique<WithdrawalIssuer>(state, *writer, *users, recorder.get());
    readerCards = std::make_unique<ReaderCardIssuer>(
        state, *writer, *readers,
        ReaderCardOptions{readersPage->RadioButton1, readersPage->RadioButton2, readersPage->RadioButton3,
                          readersPage->Edit2, readersPage->Label17, readersPage->CheckBox1},
        recorder.get());

    // As the main window connects them.
    QObject::connect(usersPage->Button4, &QPushButton::clicked, usersPage.get(),
                     guarded([this] { userCards->Button4Click(); }));
    // Each handler runs through guarded, and the page is the connection's context object, so the
    // connection ends with the page.
    QObject::connect(usersPage->Button3, &QPushButton::clicked, usersPage.get(),
                     guarded([this] { withdrawals->Button3Click(); }));
    QObject::connect(readersPage->Button12, &QPushButton::clicked, readersPage.get(),
                     guarded([this] { readerCards->Button12Click(); }));
    QObject::connect(readersPage->RadioButton1, &QRadioButton::clicked, readersPage.get(),
                     guarded([this] { readerCards->RadioButton1Click(); }));
    QObject::connect(readersPage->RadioButton2, &QRadioButton::clicked, readersPage.get(),
                     guarded([this] { readerCards->RadioButton2Click(); }));
    QObject::connect(readersPage->RadioButton3, &QRadioButton::clicked, readersPage.get(),
                     guarded([this] { readerCards->RadioButton3Click(); }));
}

std::optional<WrittenCard> IssuingFixture::writtenCard() const
{
    // A complete write is exactly six traced frames; any other count gives nothing.
    if (trace.size() != 6)
        return std::nullopt;
    WrittenCard card;
    for (int block = 1; block <= 6; ++block) {
        const QByteArray frame = QByteArray::fromHex(trace[block - 1].toLatin1());
        // Each frame must be 14 bytes with its block number at byte 12, and the frames must come
        // in block order 1 to 6.
        if (frame.size() != 14 || frame[12] != block)
            return std::nullopt;
        // Bytes 3..6 hold the password, rewritten by every block so the last block's copy stays.
        // Bytes 8..11 are data: blocks 1 and 2 fill codeFrame 0..7, and blocks 3 to 6 fill payload
        // 0..15. For example, block 4 at i = 2 goes to payload[6].
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<uint8_t>(frame[8 + i]);
            card.password[static_cast<size_t>(i)] = static_cast<uint8_t>(frame[3 + i]);
            if (block <= 2)
                card.codeFrame[static_cast<size_t>((block - 1) * 4 + i)] = byte;
            else
                card.payload[static_cast<size_t>((block - 3) * 4 + i)] = byte;
        }
    }
    return card;
}

qint64 IssuingFixture::currentUserNumber()
{
    return users->fieldByName(QStringLiteral("NUMBER")).asInteger();
}

QList<UserRecord> IssuingFixture::storedUsers() const
{
    // The .dbf and its .dbt are copied into a fresh temporary folder and read from there, so the
    // fixture's own table keeps its record position.
    QTemporaryDir copyDir;
    copyInto(dir.filePath(QStringLiteral("osoby.dbf")), copyDir);
    copyInto(dir.filePath(QStringLiteral("osoby.dbt")), copyDir);
    Table copy(copyDir.filePath(QStringLiteral("osoby.dbf")));
    copy.open();
    QList<UserRecord> stored;
    // Each record, first to last, gives number, group, index and info.
    for (copy.first(); !copy.eof(); copy.next()) {
        stored.append({static_cast<int>(copy.fieldByName(QStringLiteral("NUMBER")).asInteger()),
                       copy.fieldByName(QStringLiteral("GROUP")).asString(),
                       static_cast<int>(copy.fieldByName(QStringLiteral("INDEX")).asInteger()),
                       copy.fieldByName(QStringLiteral("INFO")).asString()});
    }
    return stored;
}
