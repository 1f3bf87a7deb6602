// The self-test's update-channel stage: its line against a loopback channel, its failures, and
// that without "--selftest-network" the program opens no network connection at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/update_channel_stage.h"
#include "https_test_server.h"
#include "qstring_printer.h"
#include "support/test_paths.h"
#include "test_ca.h"

namespace orvane::app {
namespace {

using testing::HttpsTestServer;
using Response = HttpsTestServer::Response;

// The manifest's path on the test server, and also the Location target of the redirect case.
const QByteArray MANIFEST = "/downloads/apps/orvane-photos/update.json";

// What the stage printed, or the failure's text.
struct StageResult {
    QByteArray printed;
    QString failure;
};

// open_memstream hands check_update_channel a FILE* backed by a growing malloc'd buffer. buffer
// and size are final only after fclose, so the copy comes after it and the buffer is then freed.
// An exception keeps whatever was printed before it and stores its text as the failure.
StageResult run_stage(const QUrl& url, const QSslConfiguration& ssl) {
    StageResult result;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    try {
        check_update_channel(out, url, ssl);
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(e.what());
    }
    std::fclose(out);
    result.printed = QByteArray(buffer, static_cast<qsizetype>(size));
    std::free(buffer);
    return result;
}

TEST(UpdateChannelStage, PrintsItsLineOnlyForAFetchedJsonManifest) {
    ORVANE_REQUIRE_TEST_CA();
    HttpsTestServer server;
    // Trusts only the test authority; the untrusted case uses the default configuration, which
    // lacks it, so its handshake must fail.
    const QSslConfiguration trusted = testing::TestCa::get().client_configuration();
    struct Case {
        const char* name;
        Response response;
        bool trust = true;
        bool passes = false;
    };
    // The first case's response also serves as the redirect target. Its sha256 field is 64
    // characters long, the length of a hex SHA-256 digest.
    const Case cases[] = {
        {"a manifest",
         Response{200,
                  "{\"version\": \"1.2.0\", \"url\": \"a.exe\", \"sha256\": \"" +
                      QByteArray(64, 'a') + "\", \"size\": 5}",
                  {},
                  -1},
         true, true},
        {"a redirect to the manifest", Response{302, {}, {{"Location", MANIFEST}}, -1}, true, true},
        {"an HTTP error", Response{404, "no", {}, -1}},
        {"not JSON", Response{200, "<html></html>", {}, -1}},
        {"a server the trust store does not know",
         Response{200, "{\"version\": \"1.2.0\"}", {}, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server serves every case, and its routes are replaced each round. The redirect case
        // answers at /moved.json with a Location back to MANIFEST, which then serves the first
        // case's manifest.
        const QByteArray path = c.response.status == 302 ? QByteArray("/moved.json") : MANIFEST;
        server.route(path, c.response);
        if (c.response.status == 302) server.route(MANIFEST, cases[0].response);
        const StageResult result = run_stage(
            server.url(path), c.trust ? trusted : QSslConfiguration::defaultConfiguration());
        // A pass prints exactly one line and raises nothing; a failure prints nothing and carries
        // a message.
        if (c.passes) {
            EXPECT_EQ(result.printed, QByteArray("canal HTTPS: OK\n"));
            EXPECT_EQ(result.failure, QString());
        } else {
            EXPECT_EQ(result.printed, QByteArray());
            EXPECT_FALSE(result.failure.isEmpty());
        }
    }
}

// The network connections (IPv4 and IPv6, name look-ups included) of one self-test run, as
// strace saw them.
QStringList network_connects(const QStringList& extra_arguments, QString* skip) {
    // Without strace the tests are skipped rather than failed.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        *skip = QStringLiteral("strace is not installed");
        return {};
    }
    // The temporary home keeps the run away from real settings; samples is an empty folder passed
    // to --selftest.
    QTemporaryDir home;
    QTemporaryDir samples;
    QDir(home.path()).mkpath(QStringLiteral("state"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    const QString trace = home.filePath(QStringLiteral("trace.txt"));
    QProcess process;
    process.setProcessEnvironment(env);
    // -f follows child processes and threads, -e trace=connect records only connect calls, and -o
    // sends them to the trace file, apart from the program's own output.
    process.start(strace, QStringList{"-f", "-e", "trace=connect", "-o", trace,
                                      testing::program_path(), "--selftest", samples.path()} +
                              extra_arguments);
    // Waits up to 120 s; a hung run is killed, and whatever was traced up to then is still read.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    QFile file(trace);
    // A missing trace file means strace could not run the program, so its stderr becomes the skip
    // reason.
    if (!file.open(QIODevice::ReadOnly)) {
        *skip = QStringLiteral("strace could not trace the program: ") +
                QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    QStringList found;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.contains("AF_INET")) found.append(QString::fromUtf8(line));
    return found;
}

TEST(UpdateChannelStage, WithoutTheOptionTheSelfTestOpensNoConnection) {
    QString skip;
    const QStringList quiet = network_connects({}, &skip);
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    // Any traced connection is printed when this fails.
    EXPECT_TRUE(quiet.isEmpty()) << quiet.join('\n').toStdString();
    // The same trace does see the network stage's connection (at least its name look-up).
    const QStringList asked = network_connects({QStringLiteral("--selftest-network")}, &skip);
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    // A non-empty second trace shows the method does see the stage's connections, so the empty
    // first trace means something.
    EXPECT_FALSE(asked.isEmpty());
}

}  // namespace
}  // namespace orvane::app
