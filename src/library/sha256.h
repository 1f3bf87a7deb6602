#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayView>

namespace orvane::library {

// SHA-256 through OpenSSL's EVP interface (hardware-accelerated where the processor offers it).
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView data);
    // The 32-byte digest; the object is spent afterwards.
    QByteArray result();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace orvane::library
