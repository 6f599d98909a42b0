#pragma once

#include <QString>

// The hidden transmit trace Memo1: the hex text of every frame sent, each continuing the last line.
// Nothing shows or reads it, so it is kept as plain text; an append costs the length of the text
// appended, however long the trace has grown.
class TransmitTrace {
public:
    TransmitTrace() = default;
    explicit TransmitTrace(QString text) : m_text(std::move(text)) {}

    void append(const QString &text) { m_text += text; }
    void clear() { m_text.clear(); }
    const QString &toPlainText() const { return m_text; }

private:
    QString m_text;
};
