#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace orvane::testing {

// A certificate authority made at test time with the openssl tool, and a server certificate it
// signed for 127.0.0.1 and localhost. Nothing outside the test trusts it.
struct TestCa {
    QSslCertificate ca;
    QSslCertificate server_certificate;
    QSslKey server_key;
    QString error;  // why it could not be made (then the certificates are null)

    // Made once per test program.
    static const TestCa& get();

    // Client settings that trust this authority alone.
    QSslConfiguration client_configuration() const;
};

}  // namespace orvane::testing

// Skips the current test when the test authority could not be made (no openssl tool).
#define ORVANE_REQUIRE_TEST_CA()                                                \
    do {                                                                        \
        if (!orvane::testing::TestCa::get().error.isEmpty())                    \
            GTEST_SKIP() << orvane::testing::TestCa::get().error.toStdString(); \
    } while (0)
