// Folding text for the searches, and the search over the users that the "Find user" window uses.
#include "overview/UserSearch.h"
#include "platform/base/TextFold.h"

#include <QTest>

namespace {

// Five users built so that "12" occurs inside both 12 and 112, "7" only in 7, and "Łódź" appears
// once as a surname and once, in capitals, inside a group name.
UserSearch searchOverSampleUsers()
{
    UserSearch search;
    search.setUsers({
        {1, QStringLiteral("Łódź"), QStringLiteral("Jan"), QStringLiteral("Staff")},
        {2, QStringLiteral("Kowalski"), QStringLiteral("Ąnna"), QStringLiteral("Group 1")},
        {12, QStringLiteral("Nowak"), QStringLiteral("Piotr"), QStringLiteral("ŁÓDŹ office")},
        {112, QStringLiteral("Müller"), QStringLiteral("Zoë"), QStringLiteral("Staff")},
        {7, QStringLiteral("Żak"), QStringLiteral("Ewa"), QStringLiteral("Lack of assignment!")},
    });
    return search;
}

// Maps each index that narrow returns to that user's number, keeping narrow's order; the tables
// below expect the numbers in the order the users were given to setUsers.
QList<qint64> numbersFound(UserSearch &search, const QString &text)
{
    QList<qint64> numbers;
    for (const int index : search.narrow(text))
        numbers.append(search.user(index).number);
    return numbers;
}

} // namespace

class TestUserSearch : public QObject {
    Q_OBJECT
private slots:
    // Folding lowers the case and drops diacritics, so that Ł and ł also become l; digits, blanks
    // and punctuation pass through unchanged.
    void foldsCaseAndDiacritics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("Polish capitals") << "ĄĆĘŁŃÓŚŹŻ"
                                         << "acelnoszz";
        QTest::newRow("Polish small letters") << "ąćęłńóśźż"
                                              << "acelnoszz";
        QTest::newRow("city") << "Łódź"
                              << "lodz";
        QTest::newRow("sentence") << "Zażółć Gęślą Jaźń"
                                  << "zazolc gesla jazn";
        QTest::newRow("other Latin letters") << "Müller Zoë Ångström Čech"
                                             << "muller zoe angstrom cech";
        QTest::newRow("plain text and digits") << "ABC xyz 0123 -!"
                                               << "abc xyz 0123 -!";
        QTest::newRow("empty") << ""
                               << "";
    }
    void foldsCaseAndDiacritics()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(textfold::fold(text), folded);
    }

    // Each row's numbers are the users having one field that contains the folded text; the number
    // counts as a field through its decimal digits.
    void findsUsersByAnyField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::newRow("empty text: everyone") << "" << QList<qint64>{1, 2, 12, 112, 7};
        QTest::newRow("surname or group without diacritics") << "lodz" << QList<qint64>{1, 12};
        QTest::newRow("with diacritics and capitals") << "ŁóDŹ" << QList<qint64>{1, 12};
        QTest::newRow("first name") << "anna" << QList<qint64>{2};
        QTest::newRow("group") << "STAFF" << QList<qint64>{1, 112};
        // "12" is inside the digits of 12 and 112, but 1 and 2 do not contain it.
        QTest::newRow("number contains the digits") << "12" << QList<qint64>{12, 112};
        QTest::newRow("one digit") << "7" << QList<qint64>{7};
        QTest::newRow("other diacritics") << "zoe" << QList<qint64>{112};
        // "owa" sits inside "Kowalski" and "Nowak", so matches are substrings and not only
        // prefixes.
        QTest::newRow("inside a word") << "owa" << QList<qint64>{2, 12};
        // User 1 has "Jan" as name and "Staff" as group, but fields are not joined, so a text that
        // spans two of them finds nobody.
        QTest::newRow("text across two fields matches neither") << "jan staff" << QList<qint64>{};
        QTest::newRow("nobody") << "xyz" << QList<qint64>{};
    }
    void findsUsersByAnyField()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, numbers);
        UserSearch search = searchOverSampleUsers();
        QCOMPARE(numbersFound(search, text), numbers);
    }

    // Typing narrows the previous matches (testing only those once they are few) and erasing widens
    // them again: every step gives what a fresh search over all users gives.
    void typingAndErasingAgreeWithAFreshSearch()
    {
        std::vector<UserEntry> users;
        // 100 users; the surname is Nowak followed by number % 7 and the group is Group followed
        // by number % 10, so many users share each text.
        for (int number = 1; number <= 100; ++number)
            users.push_back({number, QStringLiteral("Nowak%1").arg(number % 7), QStringLiteral("Żaneta"),
                             QStringLiteral("Group %1").arg(number % 10)});
        const auto searchOverUsers = [&users] {
            UserSearch search;
            search.setUsers(users);
            return search;
        };
        // One search is reused for every step, so each narrow call starts from the state the
        // previous step left; the fresh search starts from all users each time.
        UserSearch typed = searchOverUsers();
        // The steps lengthen the text, shorten it, clear it, and jump between fields; "group 31"
        // matches nobody, and "aneta" removes the first letter of "zaneta" rather than adding one.
        const QStringList steps{"",    "n",  "no", "nowak",   "nowak3",   "nowak", "",       "1",     "12",
                                "123", "12", "g",  "group 3", "group 31", "zan",   "zaneta", "aneta", ""};
        for (const QString &text : steps) {
            UserSearch fresh = searchOverUsers();
            QCOMPARE(numbersFound(typed, text), numbersFound(fresh, text));
        }
        // "nowak3" matches the numbers with number % 7 == 3 between 1 and 100, namely 3, 10, …,
        // 94, which is (94 − 3) / 7 + 1 = 14 users.
        QCOMPARE(numbersFound(typed, QStringLiteral("nowak3")).size(), 14);
    }
};

QTEST_GUILESS_MAIN(TestUserSearch)
#include "TestUserSearch.moc"
