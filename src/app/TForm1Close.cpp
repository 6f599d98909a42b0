// The close of the main window: what the operator typed and has not yet stored reaches the tables
// before the program ends.
#include "app/TForm1.h"

#include "platform/base/PlatformError.h"
#include "platform/base/TerminationRequests.h"
#include "platform/dbase/Table.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSessionManager>
#include <cstdlib>

namespace {
enum CloseChoice { TryAgain, CloseWithoutRecording };

QString notRecordedText(const QString &error)
{
    return WithFullStop(QStringLiteral("Changes were not recorded.\n") + error);
}
} // namespace

QString TForm1::StorePendingEdits()
{
    QString firstError;
    for (Table *table : {Table1, Table2, Table3}) {
        if (!table->isOpen())
            continue;
        try {
            table->post();
        } catch (const PlatformError &error) {
            if (firstError.isEmpty())
                firstError = error.message();
        }
    }
    return firstError;
}

void TForm1::FollowEndOfSession()
{
    // A lost X server ends the program through exit() from inside the event loop, with no close
    // event: the pending edits are then stored on the way out, while the window still exists.
    static QPointer<TForm1> form;
    static bool storeAtExit = false;
    form = this;
    if (!storeAtExit) {
        storeAtExit = true;
        std::atexit([] {
            if (form && !form->m_closing)
                form->StorePendingEdits();
        });
    }

    auto *requests = new TerminationRequests(this);
    connect(requests, &TerminationRequests::requested, this, [this] {
        if (!m_closing) // a second signal while the close asks changes nothing
            close();
    });
    // The session manager asks before it ends the session; the program may be ended without a close
    // event afterwards, so the edits are stored now. Only when the manager lets the program ask is
    // a failed store told.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        const QString error = StorePendingEdits();
        if (!error.isEmpty() && manager.allowsInteraction()) {
            ShowErrorBox(notRecordedText(error));
            manager.release();
        }
    });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    for (QString error = StorePendingEdits(); !error.isEmpty(); error = StorePendingEdits()) {
        const int choice =
            AskChoice(notRecordedText(error), QStringLiteral("Attention!"),
                      {QStringLiteral("Try again"), QStringLiteral("Close without recording")});
        if (choice == CloseWithoutRecording)
            break;
    }
    event->accept();
    emit closed();
}
