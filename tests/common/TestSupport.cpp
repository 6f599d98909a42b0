/*
 * Test helpers that swap the program's message-box interceptor, choice answerer and pause function
 * for recording ones, plus small path and caption utilities. MessageRecorder keeps the previous
 * interceptor and answerer and puts them back in reverse order when it is destroyed. PauseRecorder
 * sets an empty pause function on destruction rather than restoring an earlier one.
 */
#include "common/TestSupport.h"

#include "platform/base/Pause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MessageRecorder::MessageRecorder()
{
    m_previous = setMessageBoxInterceptor([this](const ShownBox &box) { boxes.append(box); });
    // With no answer set, a question takes its last choice: three choices give index 2, and no
    // choices give -1.
    m_previousAnswerer = setChoiceAnswerer(
        [this](const ShownBox &box) { return answer ? answer(box) : int(box.choices.size()) - 1; });
}

MessageRecorder::~MessageRecorder()
{
    setChoiceAnswerer(std::move(m_previousAnswerer));
    setMessageBoxInterceptor(std::move(m_previous));
}

PauseRecorder::PauseRecorder()
{
    setPauseFunction([this](int ms) { pauses.append(ms); });
}

PauseRecorder::~PauseRecorder()
{
    setPauseFunction({});
}

QString testDataPath(const QString &relative)
{
    return QDir(QStringLiteral(DORVANE_TEST_DATA_DIR)).filePath(relative);
}

QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A lone trailing '&' has no character after it, so it is kept: "Save&" stays "Save&".
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // "&&" shows one ampersand
        shown.append(caption[i]);
    }
    return shown;
}

QString copyInto(const QString &source, const QTemporaryDir &dir, const QString &newName)
{
    const QString target = dir.filePath(newName.isEmpty() ? QFileInfo(source).fileName() : newName);
    // The old file is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
    // The owner can read and write while others can only read, so the copy is writable even when
    // the source was read-only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}
