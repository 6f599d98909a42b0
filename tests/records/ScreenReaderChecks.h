#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>
#include <functional>

// What a screen reader reads of a control: its name and its value.
inline QString accessibleName(QObject *control)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
    return access ? access->text(QAccessible::Name) : QStringLiteral("<none>");
}

inline QString accessibleValue(QObject *control)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
    return access ? access->text(QAccessible::Value) : QStringLiteral("<none>");
}

// Runs every action a screen reader offers on the button, each from the state `reset` sets up, and
// checks that each clicks the button once, as the mouse would, and does what `done` expects of a
// click. Moving the focus is no click and is left out. Check QTest::currentTestFailed() after it.
inline void verifyEveryActionClicks(QAbstractButton *button, const std::function<void()> &reset,
                                    const std::function<bool()> &done)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(button);
    QVERIFY(access && access->actionInterface());
    const QStringList actions = access->actionInterface()->actionNames();
    QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(actions.join(", ")));
    for (const QString &action : actions) {
        if (action == QAccessibleActionInterface::setFocusAction())
            continue;
        reset();
        QVERIFY2(!done(), qPrintable(action));
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        access->actionInterface()->doAction(action);
        QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, 1000);
        QVERIFY2(done(), qPrintable(action));
        QVERIFY2(button->isChecked(), qPrintable(action));
        QTest::qWait(150); // a delayed second click would show now
        QCOMPARE(clicks.count(), 1);
    }
}
