#pragma once

#include "platform/ui/MessageBox.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// Records every message box the code under test raises instead of showing it, for the
// lifetime of the recorder. A question is answered by `answer` (the index of the choice to take),
// or by its last choice while `answer` is empty.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<ShownBox> boxes;
    ChoiceAnswerer answer;

private:
    MessageBoxInterceptor m_previous;
    ChoiceAnswerer m_previousAnswerer;
};

// Records the pauses the code under test asks for instead of sleeping.
class PauseRecorder {
public:
    PauseRecorder();
    ~PauseRecorder();
    PauseRecorder(const PauseRecorder &) = delete;
    PauseRecorder &operator=(const PauseRecorder &) = delete;

    QList<int> pauses;
};

// A caption as shown: without its access-key marker ("&Find user..." shows "Find user...").
QString shownCaption(const QString &caption);

// Path of a file under the project's tests/data folder.
QString testDataPath(const QString &relative);

// Copies a file into dir (same file name) and returns the copy's path; empty on failure.
QString copyInto(const QString &source, const QTemporaryDir &dir, const QString &newName = {});
