#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// SHA-256 through libcrypto, which uses the processor's SHA instructions where it has them: fed in
// pieces of any size, so that a file of any length is hashed without holding it.
namespace archive {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    // The sum of everything added, in lower-case hex; the object starts afresh afterwards.
    QByteArray hexResult();

    static QByteArray hexOf(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace archive
