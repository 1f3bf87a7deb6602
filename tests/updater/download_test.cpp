// The verified installer download against a loopback HTTPS server: every way it can fail leaves
// no file behind, and only a complete, intact body becomes the ".exe".
#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "https_test_server.h"
#include "qstring_printer.h"
#include "test_ca.h"
#include "updater/update_channel.h"
#include "updater/update_download.h"

namespace orvane::updater {
namespace {

using testing::HttpsTestServer;
using Response = HttpsTestServer::Response;

const QByteArray FOLDER = "/downloads/apps/orvane-photos/";

// A Windows executable's first bytes, then enough to need three chunks.
QByteArray installer_body(char first = 'M', char second = 'Z') {
    // Two full chunks plus 1000 bytes: with a chunk of C bytes, reads of C, C and 1000 bytes
    // deliver it. That is why the progress test can expect at least two reports and a first report
    // of at most one chunk.
    QByteArray body(2 * DOWNLOAD_CHUNK + 1000, '\0');
    // Each byte is derived from its own index, so the body is not uniform. A chunk that is lost,
    // doubled or reordered changes the content, and the whole-file comparison then fails.
    for (qsizetype i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
    // The signature is written after the fill so that a caller can swap it. Passing 'X','Y' gives
    // a body whose length and digest can be announced correctly while the first two bytes are
    // wrong.
    body[0] = first;
    body[1] = second;
    return body;
}

// Lower-case hex, as toHex gives it; this is the exact form update_for announces, and the
// upper-case failure case shows that no other form is accepted.
QString sha256_of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Each test gets its own loopback server, temporary home and client. SetUp roots the client's
// channel at the server's update.json and makes it trust the test CA.
class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ORVANE_REQUIRE_TEST_CA();
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(home.isValid());
        // Redirection targets and installer URLs are judged against this channel, which is why
        // hops under FOLDER are followed while "/elsewhere/..." and plain http are refused in the
        // failure cases.
        client.channel = UpdateChannel::at(server.url(FOLDER + "update.json"));
        client.ssl = testing::TestCa::get().client_configuration();
        // A generous timeout for normal runs; the stall case lowers it to 400 ms, but only on its
        // own copy of the client.
        client.timeout_ms = 20000;
    }

    // The update announcing body under path.
    Update update_for(const QByteArray& path, const QByteArray& body) {
        // The announced length and digest come from body, which need not be what the server
        // serves; the failure cases rely on that mismatch.
        Update u;
        u.version = QStringLiteral("1.2.0");
        u.url = server.url(path).toString();
        u.sha256 = sha256_of(body);
        u.size = body.size();
        return u;
    }

    // Every file left in the target folder.
    QStringList leftovers() const {
        // Hidden files are listed too, so a partial download kept under a hidden name would still
        // count. If the target folder does not exist, the list is empty.
        return QDir(target()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // A subfolder of the fresh temporary home that nothing here creates; download_update writes
    // into it.
    QString target() const { return home.filePath(QStringLiteral("dados/atualizacoes")); }

    HttpsTestServer server;
    QTemporaryDir home;
    HttpsClient client;
};

TEST_F(DownloadTest, AnIntactInstallerBecomesTheExeWithProgressAndTheChannelHeaders) {
    const QByteArray body = installer_body();
    // The last field is the stall; -1 is used by every route that sends its body straight away.
    server.route(FOLDER + "OrvanePhotos-1.2.0.exe", Response{200, body, {}, -1});
    // The flag is passed by reference so that a progress callback can raise it, as the cancel case
    // in the failure test does.
    std::atomic<bool> cancel{false};
    QList<QPair<qint64, qint64>> reports;
    // The path returned is the final installer, whose name begins with product and version
    // followed by a dash and ends in ".exe".
    const QString path = download_update(
        update_for(FOLDER + "OrvanePhotos-1.2.0.exe", body), target(), cancel,
        [&](qint64 received, qint64 total) {
            reports.append({received, total});
        },
        client);

    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("OrvanePhotos-1.2.0-")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".exe")));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(target()).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // Exactly one file remains, the installer itself, so no temporary or partial file is kept
    // beside it.
    EXPECT_EQ(leftovers(), QStringList{QFileInfo(path).fileName()});

    ASSERT_GE(reports.size(), 2);
    EXPECT_GT(reports.first().first, 0);
    EXPECT_LE(reports.first().first, DOWNLOAD_CHUNK);
    // The last report gives the full size as both received and total: with chunk C that is
    // (2C+1000, 2C+1000).
    EXPECT_EQ(reports.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
    for (qsizetype i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].first, reports[i].first);

    ASSERT_EQ(server.requests.size(), 1);
    // The updater names itself and asks for identity encoding, so the bytes hashed are the bytes
    // served, without compression.
    EXPECT_EQ(server.requests[0].headers.value("user-agent"), QByteArray("OrvanePhotos-Updater"));
    EXPECT_EQ(server.requests[0].headers.value("accept-encoding"), QByteArray("identity"));
}

// Chains of redirections inside the channel: every hop is asked with the updater's headers and
// the installer's body arrives once, whole.
TEST_F(DownloadTest, RedirectionChainsInsideTheChannelAreFollowedHopByHop) {
    const QByteArray body = installer_body();
    server.route(FOLDER + "OrvanePhotos-1.2.0.exe", Response{200, body, {}, -1});
    // The rows cover 301, 302, 303, 307 and 308 redirections, alone and chained.
    struct Case {
        const char* name;
        QList<int> statuses;  // of the hops before the installer
    };
    const Case cases[] = {{"one hop", {302}},
                          {"two hops", {301, 302}},
                          {"three hops", {302, 307, 308}},
                          {"see other", {303, 302}}};
    // n keeps growing across cases, so every case routes new hop paths and never reaches a chain
    // left by an earlier case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log per case makes the count below cover only this case's hops plus the
        // installer.
        server.requests.clear();
        // hop<n>-<k>.exe leads to the next hop, the last one to the installer.
        QList<QByteArray> hops;
        for (qsizetype k = 0; k < c.statuses.size(); ++k)
            hops << FOLDER + "hop" + QByteArray::number(++n) + ".exe?k=" + QByteArray::number(k);
        for (qsizetype k = 0; k < hops.size(); ++k) {
            const QByteArray next =
                k + 1 < hops.size() ? hops[k + 1] : FOLDER + "OrvanePhotos-1.2.0.exe";
            // A redirection's own body must never reach the installer file.
            server.route(hops[k], Response{c.statuses[k], "moved", {{"Location", next}}, -1});
        }
        std::atomic<bool> cancel{false};
        // The update announces the first hop, not the installer, so the body only arrives by
        // following the chain. An empty progress callback is accepted.
        const QString path =
            download_update(update_for(hops.first(), body), target(), cancel, {}, client);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body);
        // One request per hop plus one for the installer: three hops give four requests, so no hop
        // is asked twice.
        ASSERT_EQ(server.requests.size(), hops.size() + 1);
        for (qsizetype k = 0; k < server.requests.size(); ++k) {
            EXPECT_EQ(server.requests[k].path,
                      k < hops.size() ? hops[k] : FOLDER + "OrvanePhotos-1.2.0.exe");
            EXPECT_EQ(server.requests[k].headers.value("user-agent"),
                      QByteArray("OrvanePhotos-Updater"));
        }
        file.close();
        // Removing the installer keeps the target folder from collecting one file per case.
        QFile::remove(path);
    }
}

// Every refused download: its message, and not one file left in the target folder.
TEST_F(DownloadTest, EveryFailureLeavesNoFile) {
    const QByteArray good = installer_body();
    const QString integrity =
        QStringLiteral("Falha na integridade do instalador. O arquivo não será executado.");
    // The defaults let each row give only its leading fields; the cancel rows set the last two
    // positionally.
    struct Case {
        const char* name = "";
        QByteArray served = {};     // body the server sends
        QByteArray announced = {};  // body the update describes (length and digest)
        Response response = {};     // status, headers and stall (body filled from served)
        QString message = {};       // expected message; empty: any non-empty text
        std::function<void(Update&, HttpsClient&)> adjust = {};
        bool cancel_at_first_chunk = false;
        bool cancel_before = false;
    };
    // The announced length and digest match what is served, so only the missing signature can
    // cause the refusal.
    QByteArray no_mz = installer_body('X', 'Y');
    // One byte past the announced length gets its own size message rather than the integrity
    // message.
    QByteArray one_more = good + "!";
    const QString too_big = QStringLiteral("O instalador excedeu o tamanho anunciado.");
    const QString cancelled = QStringLiteral("Atualização cancelada.");
    // Rows with an empty served body and a Location header test redirections. "a second hop" and
    // "a redirection loop" enter chains that are routed after this table.
    const Case cases[] = {
        {"one byte more than announced", one_more, good, {}, too_big},
        {"one byte less than announced", good.left(good.size() - 1), good, {}, integrity},
        {"right length and digest without MZ", no_mz, no_mz, {}, integrity},
        {"wrong digest",
         good,
         good,
         {},
         integrity,
         [](Update& u, HttpsClient&) { u.sha256 = QString(64, QLatin1Char('0')); }},
        {"digest in upper case is not the stored form",
         good,
         good,
         {},
         integrity,
         [](Update& u, HttpsClient&) { u.sha256 = u.sha256.toUpper(); }},
        {"cancel mid-download", good, good, {}, cancelled, {}, true},
        {"cancel before connecting", good, good, {}, cancelled, {}, false, true},
        {"redirect off the channel",
         {},
         good,
         Response{302, {}, {{"Location", "/elsewhere/OrvanePhotos-1.2.0.exe"}}, -1},
         QStringLiteral("Redirecionamento fora do canal oficial recusado.")},
        {"a second hop off the channel",
         {},
         good,
         Response{302, {}, {{"Location", FOLDER + "leaves.exe"}}, -1},
         QStringLiteral("Redirecionamento fora do canal oficial recusado.")},
        {"a redirection loop",
         {},
         good,
         Response{302, {}, {{"Location", FOLDER + "loop-b.exe"}}, -1},
         QStringLiteral("Redirecionamentos demais: o endereço do instalador não leva a ele.")},
        {"a redirection without a target", {}, good, Response{302, {}, {}, -1}, {}},
        {"redirect to plain http",
         {},
         good,
         Response{302, {}, {{"Location", "http://127.0.0.1:1" + FOLDER + "x.exe"}}, -1},
         QStringLiteral("Redirecionamento fora do canal oficial recusado.")},
        {"http error", "gone", good, Response{404, {}, {}, -1}, {}},
        {"a connection that stalls",
         good,
         good,
         Response{200, {}, {}, 1000},
         {},
         [](Update&, HttpsClient& c) { c.timeout_ms = 400; }},
        {"a server the client does not trust",
         good,
         good,
         {},
         {},
         [](Update&, HttpsClient& c) { c.ssl = QSslConfiguration::defaultConfiguration(); }},
        {"an address outside the channel",
         good,
         good,
         {},
         QStringLiteral("Endereço de atualização inválido."),
         [](Update& u, HttpsClient&) {
             // The same host and path over plain http count as outside the channel.
             u.url.replace(QStringLiteral("https:"), QStringLiteral("http:"));
         }},
        {"a version that is no version",
         good,
         good,
         {},
         QStringLiteral("Versão inválida no canal de atualização."),
         [](Update& u, HttpsClient&) { u.version = QStringLiteral("../../1.2.0"); }},
    };
    // The chains that the cases above start.
    server.route(FOLDER + "leaves.exe",
                 Response{302, {}, {{"Location", "/elsewhere/OrvanePhotos-1.2.0.exe"}}, -1});
    // loop-b and loop-c point at each other, so this chain never reaches a body and the download
    // gives up with the too-many-redirections message.
    server.route(FOLDER + "loop-b.exe",
                 Response{302, {}, {{"Location", FOLDER + "loop-c.exe"}}, -1});
    server.route(FOLDER + "loop-c.exe",
                 Response{302, {}, {{"Location", FOLDER + "loop-b.exe"}}, -1});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a route of its own, so an earlier case's response can never answer it.
        const QByteArray path = FOLDER + "case" + QByteArray::number(++n) + ".exe";
        Response response = c.response;
        // A response body of its own takes precedence, as in "http error" serving "gone";
        // otherwise the served body is used, and redirection rows send nothing.
        if (response.body.isEmpty()) response.body = c.served;
        server.route(path, response);
        Update update = update_for(path, c.announced);
        // A copy, so that changes adjust makes to the ssl or timeout settings stay within one
        // case.
        HttpsClient this_client = client;
        if (c.adjust) c.adjust(update, this_client);
        // With cancel_before the flag is raised before the call, so the download must refuse
        // before any request.
        std::atomic<bool> cancel{c.cancel_before};
        int reports = 0;
        try {
            download_update(
                update, target(), cancel,
                [&](qint64, qint64) {
                    ++reports;
                    // Raising the flag in the first report must stop the download before a second
                    // report; this is checked below as exactly one report.
                    if (c.cancel_at_first_chunk) cancel = true;
                },
                this_client);
            // Reached only if download_update returns; every row must end in an UpdateError.
            ADD_FAILURE() << "the download was accepted";
        } catch (const UpdateError& e) {
            if (c.message.isEmpty()) {
                EXPECT_FALSE(e.message().isEmpty());
            } else {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        if (c.cancel_at_first_chunk) {
            EXPECT_EQ(reports, 1);
        }
        // The file names are joined into the failure message, so a partial file that was left
        // behind is named.
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

}  // namespace
}  // namespace orvane::updater
