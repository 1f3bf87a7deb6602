/*
 * Computes a SHA-256 digest through OpenSSL's EVP interface: the constructor creates and
 * initialises a digest context, add() feeds it bytes in any number of pieces, and result()
 * finalises it.
 */
#include "library/sha256.h"

#include <openssl/evp.h>

#include "library/library_error.h"

namespace orvane::library {

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    // Owns the context and frees it with EVP_MD_CTX_free; a null handle from a failed allocation
    // makes the constructor throw.
    std::unique_ptr<EVP_MD_CTX, Free> handle{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->handle || EVP_DigestInit_ex(context_->handle.get(), EVP_sha256(), nullptr) != 1)
        throw LibraryError(std::string("SHA-256 indisponível"));
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView data) {
    if (EVP_DigestUpdate(context_->handle.get(), data.data(), static_cast<size_t>(data.size())) !=
        1)
        throw LibraryError(std::string("Falha no cálculo do SHA-256"));
}

QByteArray Sha256::result() {
    // Sized for the largest digest OpenSSL produces, then truncated to the length
    // EVP_DigestFinal_ex reports, 32 for SHA-256.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->handle.get(), reinterpret_cast<unsigned char*>(digest.data()),
                           &length) != 1)
        throw LibraryError(std::string("Falha no cálculo do SHA-256"));
    digest.truncate(static_cast<qsizetype>(length));
    return digest;
}

}  // namespace orvane::library
