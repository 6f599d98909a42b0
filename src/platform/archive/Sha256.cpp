#include "platform/archive/Sha256.h"

#include "platform/base/PlatformError.h"

#include <openssl/evp.h>

namespace archive {

struct Sha256::Context {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

namespace {

[[noreturn]] void fail()
{
    throw PlatformError(QStringLiteral("SHA-256 is not available from libcrypto"));
}

} // namespace

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    if (!m_context->context || EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        fail();
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context->context, bytes.data(), size_t(bytes.size())) != 1)
        fail();
}

QByteArray Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->context, digest, &length) != 1 ||
        EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        fail();
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex();
}

QByteArray Sha256::hexOf(QByteArrayView bytes)
{
    Sha256 sum;
    sum.add(bytes);
    return sum.hexResult();
}

} // namespace archive
