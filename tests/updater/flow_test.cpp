// The viewer's update flow against a loopback channel: the check after start, the manual check's
// messages, the button through a download, cancel, the unsaved-turn guards and the hand-over to
// the installer.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "base/data_dir.h"
#include "base/version.h"
#include "https_test_server.h"
#include "qstring_printer.h"
#include "settings/settings.h"
#include "support/test_paths.h"
#include "support/wait_until.h"
#include "test_ca.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/updates/update_flow.h"
#include "viewer/window/main_window.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {
namespace {

using testing::HttpsTestServer;
using Response = HttpsTestServer::Response;

// Same folder as the channel's update.json; the relative installer URL in each manifest resolves
// under it.
const QByteArray FOLDER = "/downloads/apps/orvane-photos/";

using testing::wait_until;

// A body of 600000 bytes with the MZ signature, which the download requires before it accepts an
// installer.
QByteArray installer_body() {
    QByteArray body(600000, 'x');
    body[0] = 'M';
    body[1] = 'Z';
    return body;
}

// The url is relative, so manifest_for("9.0.0", body) announces OrvanePhotos-9.0.0.exe in FOLDER,
// the route set in SetUp. The size is body.size() and the digest is lower-case hex.
QByteArray manifest_for(const QByteArray& version, const QByteArray& body) {
    return "{\"version\": \"" + version + "\", \"url\": \"OrvanePhotos-" + version +
           ".exe\", \"sha256\": \"" +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() +
           "\", \"size\": " + QByteArray::number(body.size()) + ", \"notes\": \"Novidades.\"}";
}

class UpdateFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ORVANE_REQUIRE_TEST_CA();
        ASSERT_TRUE(data.isValid());
        // Installers land in the data directory's "atualizacoes" folder, which installers() lists.
        // TearDown clears the override only after the window is gone.
        app::set_data_dir_override(data.path());
        body = installer_body();
        // By default the channel offers 9.0.0 with an intact installer; individual tests reroute
        // it to stall or to send a byte too many.
        server.route(FOLDER + "update.json", Response{200, manifest_for("9.0.0", body), {}, -1});
        server.route(FOLDER + "OrvanePhotos-9.0.0.exe", Response{200, body, {}, -1});
    }

    // The window is closed before it is destroyed, so the close path, which also waits for a
    // running download, takes place inside the test.
    void TearDown() override {
        if (w) w->close();
        w.reset();
        app::set_data_dir_override(std::nullopt);
    }

    // A window whose flow talks to the loopback channel as a Windows installation would.
    void make_window(bool check_at_start = false) {
        auto settings =
            std::make_unique<Settings>(data.filePath(QStringLiteral("configuracoes.ini")));
        // This setting decides whether the check timer starts with the window.
        settings->set(QStringLiteral("check_updates"), check_at_start);
        w = std::make_unique<MainWindow>(std::move(settings));
        UpdateSetup& setup = w->updates()->setup;
        // Windows and an installed copy are forced so that the offer and the install path run on
        // any host; the Linux row sets System::Other instead.
        setup.system = updater::System::Windows;
        setup.installed = true;
        setup.client.channel = updater::UpdateChannel::at(server.url(FOLDER + "update.json"));
        setup.client.ssl = testing::TestCa::get().client_configuration();
        setup.install_folder = QStringLiteral("/opt/orvane-photos");
        // Records each hand-over instead of starting a process. If launch_error is set it throws
        // UpdateError, which is how a failed start is tested; otherwise it returns 4242.
        setup.launch = [this](const QString& installer, const QString& folder) -> qint64 {
            launched.append({installer, folder});
            if (!launch_error.isEmpty()) throw updater::UpdateError(launch_error);
            return 4242;
        };
        w->show();
    }

    QPushButton* button() const { return w->topbar()->update_btn; }
    // A hidden toast reads as an empty string, so "no message" compares equal to QString().
    QString toast() const { return w->toast()->isVisible() ? w->toast()->text() : QString(); }
    // The files under the installers' folder.
    QStringList installers() const {
        return QDir(data.filePath(QStringLiteral("atualizacoes"))).entryList(QDir::Files);
    }
    // Offers 9.0.0 through a manual check.
    void offer() {
        // The button only becomes visible when an update is offered, so the wait ends once 9.0.0
        // has been offered.
        w->check_updates();
        ASSERT_TRUE(wait_until([&] { return button()->isVisible(); }));
    }
    QString show_image() {
        const QString path = data.filePath(QStringLiteral("red.png"));
        // The fixture is copied into the data folder, and its path is what the install must
        // remember as resume_after_update.
        EXPECT_TRUE(QFile::copy(testing::fixture(QStringLiteral("viewer/red.png")), path));
        w->open_path(path);
        EXPECT_TRUE(wait_until([&] { return w->image_present(); }));
        return path;
    }

    QTemporaryDir data;
    HttpsTestServer server;
    QByteArray body;
    std::unique_ptr<MainWindow> w;
    QList<QPair<QString, QString>> launched;
    QString launch_error;
};

TEST_F(UpdateFlowTest, TheCheckAfterStartOffersTheUpdateOnTheButton) {
    make_window(true);
    EXPECT_TRUE(w->updates()->check_timer.isActive());
    // The automatic check waits 4000 ms after start, so the button is still hidden just after
    // make_window.
    EXPECT_EQ(w->updates()->check_timer.interval(), 4000);
    EXPECT_FALSE(button()->isVisible());
    // 15000 ms covers the 4 s delay plus the manifest request.
    ASSERT_TRUE(wait_until([&] { return button()->isVisible(); }, 15000));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, FOLDER + "update.json");
    // The manifest request names the application with its running version, unlike the installer
    // download, which names the updater.
    EXPECT_EQ(server.requests[0].headers.value("user-agent"),
              QByteArray("OrvanePhotos/") + VERSION);
    EXPECT_EQ(button()->text(), "Atualizar para 9.0.0");
    EXPECT_EQ(button()->objectName(), "primary");
    EXPECT_FALSE(button()->icon().isNull());
    // The tooltip ends with the manifest's notes.
    EXPECT_EQ(button()->toolTip(), "Baixar, verificar e instalar a nova versão\nNovidades.");
    EXPECT_EQ(toast(), "Orvane Photos 9.0.0 disponível. Clique em Atualizar.");
    ASSERT_TRUE(w->updates()->update_candidate);
    EXPECT_EQ(w->updates()->update_candidate->version, "9.0.0");
}

TEST_F(UpdateFlowTest, WithTheCheckOffNothingIsAskedAtStartButTheActionStillChecks) {
    make_window(false);
    EXPECT_FALSE(w->updates()->check_timer.isActive());
    // Waiting 200 ms gives a check the chance to start; none may.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests.isEmpty());
    w->actions()->a_check_updates->trigger();
    ASSERT_TRUE(wait_until([&] { return button()->isVisible(); }));
    EXPECT_EQ(server.requests.size(), 1);
}

// Each manifest answer: the toast of a manual check, and that an automatic check stays silent.
TEST_F(UpdateFlowTest, ManifestAnswersAndTheirMessages) {
    const QString invalid = QStringLiteral("Não foi possível validar o canal de atualização.");
    const QString network =
        QStringLiteral("Não foi possível verificar atualizações. Tente novamente.");
    const QString current = QStringLiteral("Você está usando a versão atual.");
    const QString linux_text =
        QStringLiteral("No Linux, consulte os pacotes disponíveis na página do aplicativo.");
    // A manifest of exactly `size` bytes announcing the running version.
    const auto padded = [](qsizetype size) {
        // The padding is inserted at size-2, inside the empty "pad" string just before the closing
        // quote and brace, so the JSON stays valid and announces the running version; the total is
        // exactly size.
        QByteArray m = "{\"version\": \"" + QByteArray(VERSION) + "\", \"pad\": \"\"}";
        m.insert(m.size() - 2, QByteArray(size - m.size(), ' '));
        return m;
    };
    struct Case {
        const char* name;
        Response response;
        QString manual_toast;
        updater::System system = updater::System::Windows;
        bool offered = false;
    };
    const Case cases[] = {
        {"not found", Response{404, "no", {}, -1}, network},
        {"not JSON", Response{200, "<html>", {}, -1}, invalid},
        {"not UTF-8", Response{200, "{\"version\": \"9.0.0\xff\"}", {}, -1}, invalid},
        {"rejected by the channel rules",
         Response{200, "{\"version\": \"9.0.0\", \"url\": \"http://x/a.exe\"}", {}, -1}, invalid},
        {"1,000,001 bytes", Response{200, padded(1000001), {}, -1}, invalid},
        {"exactly 1,000,000 bytes", Response{200, padded(1000000), {}, -1}, current},
        {"same version", Response{200, manifest_for(VERSION, "MZ"), {}, -1}, current},
        {"newer, on Linux", Response{200, manifest_for("9.0.0", "MZ"), {}, -1}, linux_text,
         updater::System::Other},
        {"newer", Response{200, manifest_for("9.0.0", "MZ"), {}, -1},
         "Orvane Photos 9.0.0 disponível. Clique em Atualizar.", updater::System::Windows, true},
    };
    // Guards the boundary rows: if padded were off by a byte, they would test other sizes.
    ASSERT_EQ(padded(1000000).size(), 1000000);
    make_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row runs automatic first, then manual. An automatic check shows nothing unless an
        // update is offered, and an offer shows its toast either way.
        for (const bool manual : {false, true}) {
            server.route(FOLDER + "update.json", c.response);
            w->updates()->setup.system = c.system;
            // Clears the previous run's offer, button and toast, so each result comes from this
            // check alone.
            w->updates()->update_candidate.reset();
            button()->hide();
            w->toast()->hide_toast();
            const qsizetype asked = server.requests.size();
            w->updates()->check_updates(manual);
            // The check is still running right after the call, so its result arrives
            // asynchronously.
            EXPECT_TRUE(w->updates()->checking());
            ASSERT_TRUE(wait_until([&] { return !w->updates()->checking(); }));
            EXPECT_EQ(server.requests.size(), asked + 1);
            EXPECT_EQ(button()->isVisible(), c.offered);
            if (manual || c.offered) {
                EXPECT_EQ(toast(), c.manual_toast);
            } else {
                EXPECT_EQ(toast(), QString()) << "automatic check";
            }
        }
    }
}

TEST_F(UpdateFlowTest, ACheckAskedDuringAnotherIsDropped) {
    make_window();
    w->updates()->check_updates(false);
    // Asked while the first check runs, this manual check is dropped: only one request reaches the
    // server.
    w->updates()->check_updates(true);
    ASSERT_TRUE(wait_until([&] { return !w->updates()->checking(); }));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(UpdateFlowTest, ProgressPercentages) {
    make_window();
    offer();
    // Marks a download as active without starting one, so progress signals update the button.
    w->updates()->update_active = true;
    const struct {
        qint64 received, total;
        const char* text;
    } rows[] = {{0, 1000, "Atualização 0% · Cancelar"},
                {999, 1000, "Atualização 99% · Cancelar"},
                {1000, 1000, "Atualização 100% · Cancelar"},
                {5, 0, "Atualização 500% · Cancelar"},
                {536870912, 536870912, "Atualização 100% · Cancelar"}};
    // Percentages truncate (999 of 1000 shows 99%). The last row shows that 536870912 × 100, which
    // needs more than 32 bits, still gives 100%.
    for (const auto& r : rows) {
        emit w->worker_signals()->update_progress(r.received, r.total);
        QCoreApplication::processEvents();
        EXPECT_EQ(button()->text(), QString::fromUtf8(r.text));
    }
    // Once cancel is requested, later progress reports leave the button text as it was.
    w->updates()->update_cancel->store(true);
    emit w->worker_signals()->update_progress(1, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(button()->text(), "Atualização 100% · Cancelar");
    w->updates()->update_active = false;
}

TEST_F(UpdateFlowTest, CancelRetryThenInstallRemembersTheImageAndCloses) {
    make_window();
    const QString image = show_image();
    // The first attempt stalls after a few bytes, so that the download is running when cancelled.
    server.route(FOLDER + "OrvanePhotos-9.0.0.exe", Response{200, body, {}, 1000});
    offer();

    button()->click();
    EXPECT_TRUE(w->updates()->update_active);
    // The text before the first progress report arrives.
    EXPECT_EQ(button()->text(), "Baixando… Clique para cancelar");
    ASSERT_TRUE(wait_until([&] { return button()->text().startsWith("Atualização "); }));
    EXPECT_EQ(button()->text(), "Atualização 0% · Cancelar");

    button()->click();
    // The download is still active until its worker ends; update_active turns false only then.
    EXPECT_EQ(button()->text(), "Cancelando download…");
    ASSERT_TRUE(wait_until([&] { return !w->updates()->update_active; }));
    EXPECT_EQ(button()->text(), "Tentar atualização novamente");
    EXPECT_EQ(toast(), "Atualização cancelada.");
    // The cancelled download leaves no installer and hands nothing over.
    EXPECT_TRUE(installers().isEmpty()) << installers().join(' ').toStdString();
    EXPECT_TRUE(launched.isEmpty());

    // The retry gets a route that does not stall, so it runs to the hand-over.
    server.route(FOLDER + "OrvanePhotos-9.0.0.exe", Response{200, body, {}, -1});
    button()->click();
    EXPECT_EQ(button()->text(), "Baixando… Clique para cancelar");
    ASSERT_TRUE(wait_until([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(button()->text(), "Instalar atualização");
    const QString installer = launched[0].first;
    EXPECT_EQ(QFileInfo(installer).absolutePath(),
              QDir(data.filePath(QStringLiteral("atualizacoes"))).absolutePath());
    EXPECT_EQ(installers(), QStringList{QFileInfo(installer).fileName()});
    EXPECT_EQ(launched[0].second, "/opt/orvane-photos");
    // After a successful hand-over the window closes.
    EXPECT_TRUE(w->state().closing());
    EXPECT_FALSE(w->isVisible());
    // Written to disk at once: a fresh reader sees it.
    Settings reread(data.filePath(QStringLiteral("configuracoes.ini")));
    EXPECT_EQ(reread.get(QStringLiteral("resume_after_update")).toString(), image);
}

TEST_F(UpdateFlowTest, AnUnsavedTurnBlocksTheDownloadAndTheInstall) {
    make_window();
    show_image();
    offer();
    // A turn that is not saved blocks the download; the offer and its text stay as they were.
    w->canvas()->rotate(90);
    button()->click();
    EXPECT_FALSE(w->updates()->update_active);
    EXPECT_EQ(toast(), "Salve as alterações da imagem antes de atualizar.");
    EXPECT_EQ(button()->text(), "Atualizar para 9.0.0");

    w->canvas()->rotate(-90);
    button()->click();
    ASSERT_TRUE(w->updates()->update_active);
    // Turning the image during the download does not stop it. The verified installer is kept as
    // ready_installer and the install waits.
    w->canvas()->rotate(90);  // turned while the download runs
    ASSERT_TRUE(wait_until([&] { return !w->updates()->update_active; }));
    EXPECT_EQ(toast(), "Atualização pronta. Salve a imagem e clique em Instalar atualização.");
    EXPECT_EQ(button()->text(), "Instalar atualização");
    EXPECT_FALSE(w->updates()->ready_installer().isEmpty());
    EXPECT_TRUE(launched.isEmpty());

    button()->click();  // still turned
    EXPECT_EQ(toast(), "Salve as alterações da imagem antes de atualizar.");
    EXPECT_TRUE(launched.isEmpty());
    w->canvas()->rotate(-90);
    button()->click();
    ASSERT_EQ(launched.size(), 1);
    // The kept installer is the file handed over once the turn is undone.
    EXPECT_EQ(launched[0].first, w->updates()->ready_installer());
    EXPECT_TRUE(w->state().closing());
}

TEST_F(UpdateFlowTest, ADevelopmentRunDownloadsNothing) {
    make_window();
    offer();
    // When the copy is not installed, the download is refused even though an update is offered.
    w->updates()->setup.installed = false;
    button()->click();
    EXPECT_FALSE(w->updates()->update_active);
    EXPECT_EQ(toast(), "A instalação automática está disponível no aplicativo instalado.");
}

TEST_F(UpdateFlowTest, TheButtonWithoutAKnownUpdateChecks) {
    make_window();
    // With no update known, a click starts a check instead of a download.
    button()->click();
    EXPECT_TRUE(w->updates()->checking());
    ASSERT_TRUE(wait_until([&] { return button()->isVisible(); }));
}

TEST_F(UpdateFlowTest, AnInstallerThatDoesNotStartKeepsTheWindowAndForgetsTheResume) {
    make_window();
    show_image();
    offer();
    // The stub throws, and its message follows the prefix of the toast below.
    launch_error = QStringLiteral("acesso negado");
    button()->click();
    ASSERT_TRUE(wait_until([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(toast(), "Não foi possível iniciar a instalação: acesso negado");
    EXPECT_FALSE(w->state().closing());
    EXPECT_TRUE(w->isVisible());
    // When the launch fails, the remembered image is erased again.
    EXPECT_EQ(w->settings()->get(QStringLiteral("resume_after_update")).toString(), QString());
}

TEST_F(UpdateFlowTest, AFailedDownloadOffersARetry) {
    make_window();
    // One byte more than announced makes the download fail, while the candidate is kept so the
    // button can offer a retry.
    server.route(FOLDER + "OrvanePhotos-9.0.0.exe", Response{200, body + "!", {}, -1});
    offer();
    button()->click();
    ASSERT_TRUE(wait_until([&] { return !w->updates()->update_active; }));
    EXPECT_EQ(button()->text(), "Tentar atualização novamente");
    EXPECT_EQ(toast(), "O instalador excedeu o tamanho anunciado.");
    EXPECT_TRUE(w->updates()->update_candidate);
    EXPECT_TRUE(installers().isEmpty());
}

TEST_F(UpdateFlowTest, ClosingDuringADownloadWaitsAndLeavesNoFile) {
    make_window();
    server.route(FOLDER + "OrvanePhotos-9.0.0.exe", Response{200, body, {}, 1000});
    offer();
    button()->click();
    ASSERT_TRUE(wait_until([&] { return button()->text().startsWith("Atualização "); }));
    // close waits for the download: right after it, the update pool has no active thread.
    // processEvents then delivers any queued signals, and still no file or launch appears.
    w->close();
    EXPECT_EQ(w->updates()->update_pool->activeThreadCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(installers().isEmpty());
    EXPECT_TRUE(launched.isEmpty());
}

}  // namespace
}  // namespace orvane::viewer
