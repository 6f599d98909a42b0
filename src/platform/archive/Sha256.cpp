#include "platform/archive/Sha256.h"

#include "platform/base/PlatformError.h"

#include <QCryptographicHash>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <optional>

namespace archive {

namespace {

// The digest functions of libcrypto, loaded at the first sum rather than with the program: the
// library costs the start of the program more than a megabyte and its relocations, and only backups,
// restores and their checks hash anything.
struct Crypto {
    EVP_MD_CTX *(*newContext)() = nullptr;
    void (*freeContext)(EVP_MD_CTX *) = nullptr;
    const EVP_MD *(*sha256)() = nullptr;
    int (*init)(EVP_MD_CTX *, const EVP_MD *, ENGINE *) = nullptr;
    int (*update)(EVP_MD_CTX *, const void *, size_t) = nullptr;
    int (*final)(EVP_MD_CTX *, unsigned char *, unsigned int *) = nullptr;
};

template<typename Function>
bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// nullptr when the library is missing: the sums then come from Qt's own SHA-256, slower but the same.
const Crypto *crypto()
{
    static const std::optional<Crypto> loaded = []() -> std::optional<Crypto> {
        void *library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        Crypto c;
        if (!library || !resolve(library, "EVP_MD_CTX_new", c.newContext) ||
            !resolve(library, "EVP_MD_CTX_free", c.freeContext) ||
            !resolve(library, "EVP_sha256", c.sha256) || !resolve(library, "EVP_DigestInit_ex", c.init) ||
            !resolve(library, "EVP_DigestUpdate", c.update) ||
            !resolve(library, "EVP_DigestFinal_ex", c.final))
            return std::nullopt;
        return c;
    }();
    return loaded ? &*loaded : nullptr;
}

[[noreturn]] void fail()
{
    throw PlatformError(QStringLiteral("SHA-256 is not available from libcrypto"));
}

} // namespace

struct Sha256::Context {
    const Crypto *crypto = archive::crypto();
    EVP_MD_CTX *context = crypto ? crypto->newContext() : nullptr;
    QCryptographicHash fallback{QCryptographicHash::Sha256};
    ~Context()
    {
        if (context)
            crypto->freeContext(context);
    }
    void start()
    {
        if (crypto && (!context || crypto->init(context, crypto->sha256(), nullptr) != 1))
            fail();
    }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    m_context->start();
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (!m_context->crypto)
        m_context->fallback.addData(bytes);
    else if (m_context->crypto->update(m_context->context, bytes.data(), size_t(bytes.size())) != 1)
        fail();
}

QByteArray Sha256::hexResult()
{
    if (!m_context->crypto) {
        const QByteArray sum = m_context->fallback.result().toHex();
        m_context->fallback.reset();
        return sum;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (m_context->crypto->final(m_context->context, digest, &length) != 1)
        fail();
    m_context->start();
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex();
}

QByteArray Sha256::hexOf(QByteArrayView bytes)
{
    Sha256 sum;
    sum.add(bytes);
    return sum.hexResult();
}

} // namespace archive
