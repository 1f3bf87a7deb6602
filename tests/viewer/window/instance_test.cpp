/*
 * Tests how a second launch hands its file paths to a running instance. The server name is built
 * from the login name, and paths travel as absolute UTF-8 lines joined by line feeds. A
 * SingleInstance first claims the name, must get Listening back before serve is called, and emits
 * delivered once a client has disconnected. Channel tests run inside this process; the
 * TwoProcesses fixture starts the real program twice with a private state directory and login
 * name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "app/single_instance.h"
#include "support/env_guard.h"
#include "support/test_paths.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace orvane::app;

namespace {

using orvane::testing::EnvGuard;

// Only the letters and digits of the first non-empty variable among LOGNAME, USER and LNAME are
// kept. An empty LOGNAME is skipped, so "ana-b 2" from USER becomes "anab2", and accented letters
// survive.
TEST(SingleInstanceName, LettersAndDigitsOfTheLoginNameInEnvironmentOrder) {
    {
        EnvGuard a("LOGNAME", "joão.silva"), b("USER", "outro");
        EXPECT_EQ(server_name(), QString::fromUtf8("OrvanePhotos-joãosilva"));
    }
    {
        EnvGuard a("LOGNAME", ""), b("USER", "ana-b 2"), c("LNAME", "x");
        EXPECT_EQ(server_name(), "OrvanePhotos-anab2");
    }
    {
        EnvGuard a("LOGNAME", QByteArray()), b("USER", QByteArray()), c("LNAME", QByteArray()),
            d("USERNAME", QByteArray());
        EXPECT_FALSE(login_name().isEmpty());  // the account database, else "usuario"
    }
}

// An empty list is sent as a single line feed. Paths are made absolute and cleaned, and a relative
// one is resolved against the current directory. Parsing drops blank or whitespace-only lines but
// keeps spaces inside a path, and invalid UTF-8 becomes U+FFFD rather than losing the path.
TEST(SingleInstanceMessage, PathsAreJoinedByLineFeedsAndReadBackUnchanged) {
    EXPECT_EQ(paths_message({}), QByteArray("\n"));
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(paths_message({"/a/./b/../c.png", "rel.jpg"}),
              ("/a/c.png\n" + cwd + "/rel.jpg").toUtf8());
    EXPECT_EQ(parse_paths_message("\n"), QStringList{});
    EXPECT_EQ(parse_paths_message(" \n/x/ y.png \n\n\t\n/z"), (QStringList{"/x/ y.png ", "/z"}));
    const QStringList bad = parse_paths_message("/a\xff.png");
    ASSERT_EQ(bad.size(), 1);
    EXPECT_TRUE(bad[0].contains(QChar(0xFFFD)));
}

// The server has to collect bytes until the client disconnects before decoding them. Decoding each
// read on its own would corrupt the character split between the two writes.
TEST(SingleInstanceChannel, AMultiByteCharacterSplitAcrossReadsArrivesIntact) {
    const QString name =
        QString("OrvanePhotosTest-%1-split").arg(QCoreApplication::applicationPid());
    SingleInstance instance(name);
    ASSERT_EQ(instance.claim({}), SingleInstance::Claim::Listening);
    instance.serve(nullptr);
    QSignalSpy spy(&instance, &SingleInstance::delivered);
    const QString path = QString::fromUtf8("/fotos/ção 日本.png");
    const QByteArray bytes = path.toUtf8();
    const int cut = bytes.indexOf("\xa7");  // inside "ç"
    ASSERT_GT(cut, 0);
    QLocalSocket client;
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(bytes.left(cut));
    client.flush();
    QTest::qWait(100);  // the server reads the first piece on its own
    client.write(bytes.mid(cut));
    client.flush();
    // Disconnecting marks the end of the message, and delivered is awaited only after this.
    client.disconnectFromServer();
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{path});
}

TEST(SingleInstanceChannel, SendingReachesARunningInstanceAndFailsWithoutOne) {
    const QString name =
        QString("OrvanePhotosTest-%1-send").arg(QCoreApplication::applicationPid());
    // With no server under this name, the send must report failure rather than block.
    EXPECT_FALSE(send_to_running({"/x.png"}, name));
    SingleInstance instance(name);
    ASSERT_EQ(instance.claim({}), SingleInstance::Claim::Listening);
    instance.serve(nullptr);
    QSignalSpy spy(&instance, &SingleInstance::delivered);
    // The kernel accepts the connection and buffers the bytes before this thread's loop runs.
    EXPECT_TRUE(send_to_running({"/fotos/a.png", "/fotos/b c.png"}, name));
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/fotos/a.png", "/fotos/b c.png"}));
}

#ifndef _WIN32
// The socket is bound but never listens and is then closed, which leaves a file that nothing
// answers on. claim must still end up Listening despite that file.
TEST(SingleInstanceChannel, AStaleSocketFileIsRemovedAndTheNameReserved) {
    const QString name =
        QString("OrvanePhotosTest-%1-stale").arg(QCoreApplication::applicationPid());
    const QString file = QDir(QDir::tempPath()).filePath(name);
    QFile::remove(file);
    // A socket file left by a process that is gone: bound, never listening, closed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(file);
    // sun_path has a fixed size, and addr was zero-filled, so a strictly shorter path keeps its
    // terminating zero.
    ASSERT_LT(size_t(native.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(file));
    SingleInstance instance(name);
    EXPECT_EQ(instance.claim({}), SingleInstance::Claim::Listening);
    instance.close();
}
#endif

// Two real processes of the program, each with its own data folder and user name.
class TwoProcesses : public ::testing::Test {
  protected:
    QTemporaryDir state;
    QTemporaryDir images;
    // The pid in the login name makes the server name unique to this run, so it cannot meet an
    // instance belonging to the real user.
    QString user = QString("teste%1x").arg(QCoreApplication::applicationPid());

    void SetUp() override {
        ASSERT_TRUE(state.isValid());
        ASSERT_TRUE(images.isValid());
        if (!QFile::exists(orvane::testing::program_path())) GTEST_SKIP() << "program not built";
    }

    QString data() const { return QDir(state.path()).filePath("orvane-photos"); }

    // The offscreen platform needs no display. XDG_STATE_HOME and LOGNAME give the child its
    // private data folder and server name.
    void start(QProcess& p, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_STATE_HOME", state.path());
        env.insert("LOGNAME", user);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(orvane::testing::program_path(), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    QString log() const {
        QFile f(QDir(data()).filePath("orvane-photos.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Polls up to 100 times, each try waiting 100 ms to connect and then 100 ms more, so it gives
    // up after roughly 10 to 20 seconds. The single line feed it sends is the empty-list message,
    // so the probe hands over no paths.
    bool wait_for_server(const QString& name) {
        for (int i = 0; i < 100; ++i) {
            QLocalSocket probe;
            probe.connectToServer(name);
            if (probe.waitForConnected(100)) {
                probe.write("\n");
                probe.disconnectFromServer();
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    QString image(const QString& name) {
        const QString path = QDir(images.path()).filePath(name);
        QFile::copy(orvane::testing::fixture("viewer/red.png"), path);
        return path;
    }

    // Asks the process to end first, and kills it only if it has not exited within five seconds.
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
};

// The second process must exit normally with code 0 after handing over its paths. The first then
// logs one line per path, which is polled for up to about five seconds.
TEST_F(TwoProcesses, TheSecondStartHandsItsPathsToTheFirst) {
    QProcess first, second;
    start(first, {image("a.png")});
    const QString name = QStringLiteral("OrvanePhotos-") + user;
    ASSERT_TRUE(wait_for_server(name)) << "first instance never listened";
    const QString accented = image(QString::fromUtf8("ção é 日本.png"));
    const QString other = image("b.png");
    start(second, {accented, other});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    bool arrived = false;
    for (int i = 0; i < 50 && !arrived; ++i) {
        arrived = log().contains(QString::fromUtf8("recebido de outra instância: ") + accented) &&
                  log().contains(QString::fromUtf8("recebido de outra instância: ") + other);
        if (!arrived) QTest::qWait(100);
    }
    EXPECT_TRUE(arrived) << log().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

// The INI in the data folder turns single_instance off before either process starts. Both must
// still be running after 2.5 s, and no server may accept connections under the shared name.
TEST_F(TwoProcesses, WithoutSingleInstanceTwoWindowsRun) {
    QDir().mkpath(data());
    QFile ini(QDir(data()).filePath("configuracoes.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nsingle_instance=false\n");
    ini.close();
    QProcess first, second;
    start(first, {image("a.png")});
    start(second, {image("b.png")});
    QTest::qWait(2500);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(second.state(), QProcess::Running);
    QLocalSocket probe;
    probe.connectToServer(QStringLiteral("OrvanePhotos-") + user);
    EXPECT_FALSE(probe.waitForConnected(300));
    stop(first);
    stop(second);
}

}  // namespace
