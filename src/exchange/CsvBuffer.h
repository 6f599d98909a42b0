#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

namespace exchange {

// Bytes written through a raw pointer, for the export's inner loop: room() makes space for the
// most a value can take, the value is written there, and commit() keeps what was written.
class CsvBuffer {
public:
    char *room(qsizetype bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(qMax(2 * m_bytes.size(), m_used + bytes));
        return m_bytes.data() + m_used;
    }
    void commit(const char *end) { m_used = end - m_bytes.constData(); }
    void append(QByteArrayView bytes)
    {
        char *at = room(bytes.size());
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
        m_used += bytes.size();
    }
    void append(char byte) { *room(1) = byte, ++m_used; }

    qsizetype size() const { return m_used; }
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_used); }
    void clear() { m_used = 0; }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

} // namespace exchange
