/*
 * Checks that a handler wrapped by guarded() catches a PlatformError thrown inside it, stops at
 * the throw, and reports the error in one critical message box. The box is captioned with the
 * application title, and a full stop is added when the message has none. A MessageRecorder in each
 * test collects the boxes in place of showing them. The second test connects guarded handlers to a
 * signal both with and without its QString argument.
 */
#include "common/TestSupport.h"
#include "platform/ui/HandlerGuard.h"

#include <QTest>

class TestHandlerGuard : public QObject {
    Q_OBJECT
private slots:
    void platformErrorShowsStandardErrorBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full stop appended") << "Failed to get data for 'Port'"
                                            << "Failed to get data for 'Port'.";
        // A message that already ends in a full stop is shown unchanged, so no second stop is
        // added.
        QTest::newRow("full stop kept") << "'abc' is not a valid integer value."
                                        << "'abc' is not a valid integer value.";
    }
    void platformErrorShowsStandardErrorBox()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Made before the handler runs so that the box the handler raises ends up in boxes.
        MessageRecorder recorder;
        bool after = false;
        auto handler = guarded([&] {
            throw PlatformError(message);
            after = true; // never reached: the handler stops where its error arose
        });
        handler();
        QVERIFY(!after);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, shown);
        QCOMPARE(recorder.boxes[0].caption, applicationTitle());
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    }

    void guardedHandlerConnectsToSignalWithArguments()
    {
        MessageRecorder recorder;
        QObject sender;
        int calls = 0;
        // The lambda takes no arguments while objectNameChanged carries a QString, so what guarded
        // returns must be accepted by connect for a signal with more parameters than it uses.
        QObject::connect(&sender, &QObject::objectNameChanged, &sender, guarded([&] {
            ++calls;
            throw PlatformError(QStringLiteral("boom"));
        }));
        QString received;
        QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                         guarded([&](const QString &name) { received = name; }));
        // One name change fires both connections in order; the first throws, and the second must
        // still receive the new name.
        sender.setObjectName(QStringLiteral("x"));
        QCOMPARE(calls, 1);
        QCOMPARE(received, QStringLiteral("x"));
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("boom."));
    }
};

QTEST_MAIN(TestHandlerGuard)
#include "TestHandlerGuard.moc"
