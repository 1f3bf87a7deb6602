/*
 * Creates a short-lived certificate authority and a server certificate for loopback HTTPS tests.
 * It runs the openssl command-line tool three times in a temporary folder, then loads the results
 * into Qt certificate and key objects. make does the work; get keeps its result in a
 * function-local static that every test shares. client_configuration builds client settings whose
 * CA list is this authority alone. Failures of the openssl steps or of loading are reported
 * through the error field instead of being thrown, so tests can skip.
 */
#include "test_ca.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orvane::testing {

namespace {

// An unreadable file gives an empty array, which loads as a null certificate or key and is caught
// by the check at the end.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TestCa make() {
    TestCa result;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (tool.isEmpty()) {
        result.error = QStringLiteral("the openssl tool is not installed; test skipped");
        return result;
    }
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        QFile ext(path("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) return result;
        ext.write(
            "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
            "basicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n");
    }
    const QString ec = QStringLiteral("ec");
    // The order matters: the CA is self-signed first, then the server key and request are made,
    // then the CA signs the request. The keys are P-256 EC without a passphrase (-nodes), and the
    // certificates last two days.
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
         "/CN=Orvane Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
         "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile",
         path("server.ext")},
    };
    for (const QStringList& arguments : steps) {
        QProcess process;
        process.start(tool, arguments);
        // A timeout or a non-zero exit stops at the first failing step, with openssl's stderr as
        // the error.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            result.error = QStringLiteral("openssl failed: ") +
                           QString::fromLocal8Bit(process.readAllStandardError());
            return result;
        }
    }
    // Every file is read here, before dir goes out of scope and deletes them.
    result.ca = QSslCertificate(read(path("ca.pem")));
    result.server_certificate = QSslCertificate(read(path("server.pem")));
    result.server_key = QSslKey(read(path("server.key")), QSsl::Ec);
    if (result.ca.isNull() || result.server_certificate.isNull() || result.server_key.isNull())
        result.error = QStringLiteral("the test certificates could not be read");
    return result;
}

}  // namespace

const TestCa& TestCa::get() {
    // A function-local static is initialised once, on the first call, even when several threads
    // call at the same time.
    static const TestCa ca = make();
    return ca;
}

QSslConfiguration TestCa::client_configuration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // setCaCertificates replaces the default system roots, so only servers signed by this
    // authority are accepted.
    config.setCaCertificates({ca});
    return config;
}

}  // namespace orvane::testing
