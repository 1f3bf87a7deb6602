/*
 * Drives the update button from check to install. check_updates fetches the channel's manifest
 * with a timeout and a size cap; on_update_reply turns it into an optional Update through
 * read_manifest, and offer puts it on the top bar's button. A click then walks start_update's
 * ladder: cancel, refuse while the canvas has an unsaved transform, install, check, or start an
 * UpdateTask on the one-thread pool. The task's results come back as queued signals, and
 * install_update stores the shown image's path, launches the installer and closes the window.
 * update_active, update_cancel, update_candidate and update_ready_ carry the state between these
 * steps.
 */
#include "viewer/updates/update_flow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStringDecoder>
#include <QThreadPool>

#include "base/data_dir.h"
#include "base/log.h"
#include "base/version.h"
#include "settings/settings.h"
#include "theme/icons.h"
#include "updater/installer.h"
#include "updater/update_channel.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/updates/update_task.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

namespace {

const app::Logger LOG(QStringLiteral("orvanephotos.window"));
constexpr int CHECK_DELAY_MS = 4000;
constexpr int MANIFEST_TIMEOUT_MS = 15000;

// A release build that does not run from the build tree.
bool installed_release() {
#ifdef NDEBUG
    // Both paths are cleaned and given a trailing slash so the prefix test matches whole folders.
    // With a build folder /src/build, /src/build/bin counts as inside it and /src/build-other/bin
    // does not.
    const QString build = QDir::cleanPath(QStringLiteral(ORVANE_BUILD_DIR)) + QLatin1Char('/');
    return !(QDir::cleanPath(QCoreApplication::applicationDirPath()) + QLatin1Char('/'))
                .startsWith(build);
#else
    // Debug builds never count as installed, so start_update refuses to download in them.
    return false;
#endif
}

// The body as strict UTF-8 JSON, evaluated against the running version.
std::optional<updater::Update> read_manifest(const QByteArray& body, const UpdateSetup& setup) {
    // The whole body is decoded at once, statelessly, and any invalid byte sets hasError; the
    // throw below is caught in on_update_reply.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError()) throw updater::UpdateError(QStringLiteral("manifesto não é UTF-8"));
    // on_update_reply reads an empty result as "nothing to offer".
    return updater::parse_update(body, QString::fromUtf8(VERSION), setup.system,
                                 setup.client.channel);
}

}  // namespace

// launch wraps launch_installer in a std::function so tests can put their own in its place; the
// install folder is the running executable's folder.
UpdateSetup UpdateSetup::running() {
    UpdateSetup setup;
    setup.installed = installed_release();
    setup.launch = [](const QString& installer, const QString& folder) {
        return updater::launch_installer(installer, folder);
    };
    setup.install_folder = QCoreApplication::applicationDirPath();
    return setup;
}

UpdateFlow::UpdateFlow(const ViewerState& state, WindowHooks& hooks, Settings& settings,
                       const ImageCanvas& canvas, TopBar& topbar, ViewerSignals& sig,
                       QWidget& window, UpdateSetup setup_)
    : QObject(&window),
      update_cancel(std::make_shared<std::atomic<bool>>(false)),
      setup(std::move(setup_)),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      canvas_(canvas),
      topbar_(topbar),
      sig_(sig),
      window_(window) {
    // The pool is a child of this object, and its single thread makes any second UpdateTask wait
    // behind the first.
    update_pool = new QThreadPool(this);
    update_pool->setMaxThreadCount(1);
    check_timer.setSingleShot(true);
    check_timer.setInterval(CHECK_DELAY_MS);
    // The timer's check is the automatic kind, which stays silent on failure and when there is no
    // update; the timer starts only if the setting is on at construction.
    connect(&check_timer, &QTimer::timeout, this, [this] { check_updates(false); });
    connect(topbar_.update_btn, &QPushButton::clicked, this, &UpdateFlow::start_update);
    // The task emits from the pool thread; queued connections run these slots on this object's
    // thread, where touching widgets is allowed.
    connect(&sig_, &ViewerSignals::update_progress, this, &UpdateFlow::update_progress,
            Qt::QueuedConnection);
    connect(&sig_, &ViewerSignals::update_ready, this, &UpdateFlow::update_downloaded,
            Qt::QueuedConnection);
    connect(&sig_, &ViewerSignals::update_error, this, &UpdateFlow::update_failed,
            Qt::QueuedConnection);
    if (settings_.get_bool(QStringLiteral("check_updates"))) check_timer.start();
}

// The order matters: stop the timer, raise cancel so a running download can stop, drop queued
// tasks, then block until the running one returns.
void UpdateFlow::shutdown() {
    check_timer.stop();
    update_cancel->store(true);
    update_pool->clear();
    update_pool->waitForDone();
}

// ---- the manifest ----

void UpdateFlow::check_updates(bool manual) {
    // A call made while a request is in flight is dropped whether or not it is manual, so a manual
    // click during the automatic check gets no toast.
    if (state_.closing() || checking_updates_) return;
    checking_updates_ = true;
    manual_update_check_ = manual;
    // A new manager is made for each check, parented to the window, and deleteLater releases it
    // once the reply finishes.
    auto* manager = new QNetworkAccessManager(&window_);
    QNetworkRequest request(setup.client.channel.manifest_url);
    request.setTransferTimeout(MANIFEST_TIMEOUT_MS);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("OrvanePhotos/") + QString::fromUtf8(VERSION));
    request.setSslConfiguration(setup.client.ssl);
    QNetworkReply* reply = manager->get(request);
    // Stop reading a manifest as soon as it is known to be too large.
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, oversized](qint64 received) {
        // The !*oversized test keeps abort from being called again on later progress signals.
        if (received > MAX_MANIFEST && !*oversized) {
            *oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager, oversized] {
        on_update_reply(reply, *oversized);
        manager->deleteLater();
    });
}

// The reply is scheduled for deletion first, so every return below releases it.
void UpdateFlow::on_update_reply(QNetworkReply* reply, bool oversized) {
    reply->deleteLater();
    // The manual flag is read before it is reset, so the toast choice belongs to this request.
    // Both flags are cleared before the closing check, so no later check stays blocked.
    const bool manual = manual_update_check_;
    checking_updates_ = false;
    manual_update_check_ = false;
    if (state_.closing()) return;
    // An aborted oversized reply also carries an error, so it skips this branch and reaches the
    // size refusal below.
    if (!oversized && reply->error() != QNetworkReply::NoError) {
        if (manual)
            hooks_.show_toast(
                QStringLiteral("Não foi possível verificar atualizações. Tente novamente."), 5000);
        return;
    }
    try {
        // bytesAvailable catches a body that arrived without passing the progress check: 1000001
        // bytes is refused and 1000000 is read.
        if (oversized || reply->bytesAvailable() > MAX_MANIFEST)
            throw updater::UpdateError(QStringLiteral("manifesto maior que 1000000 bytes"));
        const std::optional<updater::Update> update = read_manifest(reply->readAll(), setup);
        if (update) {
            offer(*update);
        } else if (manual) {
            // When there is no update, the manual toast depends on the system: the Windows text
            // reports the current version, and the other text points to the packages page.
            hooks_.show_toast(setup.system == updater::System::Windows
                                  ? QStringLiteral("Você está usando a versão atual.")
                                  : QStringLiteral("No Linux, consulte os pacotes disponíveis na "
                                                   "página do aplicativo."),
                              5000);
        }
    } catch (const std::exception& e) {
        // Size, encoding and parse failures all land here; an automatic check only logs them at
        // debug level.
        LOG.debug(QStringLiteral("verificação de atualização falhou: %1")
                      .arg(QString::fromUtf8(e.what())));
        if (manual)
            hooks_.show_toast(QStringLiteral("Não foi possível validar o canal de atualização."),
                              5000);
    }
}

void UpdateFlow::offer(const updater::Update& update) {
    // The candidate is kept so a later click downloads exactly this update.
    update_candidate = update;
    QPushButton* button = topbar_.update_btn;
    button->setText(QStringLiteral("Atualizar para ") + update.version);
    button->setIcon(theme::icon(QStringLiteral("update"), QStringLiteral("#06101c")));
    button->setToolTip(QStringLiteral("Baixar, verificar e instalar a nova versão\n") +
                       update.notes);
    button->show();
    hooks_.show_toast(QStringLiteral("Orvane Photos ") + update.version +
                          QStringLiteral(" disponível. Clique em Atualizar."),
                      6000);
}

// ---- the button ----

void UpdateFlow::set_button_text(const QString& text) {
    topbar_.update_btn->setText(text);
}

// The checks run in order and the first that applies wins. With a ready installer and no
// transform, a click installs even though a candidate also exists.
void UpdateFlow::start_update() {
    if (update_active) {
        // The running task reads the shared flag. update_active stays true until the task reports
        // back through update_ready or update_error.
        update_cancel->store(true);
        set_button_text(QStringLiteral("Cancelando download…"));
        return;
    }
    if (canvas_.has_transform()) {
        hooks_.show_toast(QStringLiteral("Salve as alterações da imagem antes de atualizar."),
                          5000);
        return;
    }
    if (!update_ready_.isEmpty()) {
        install_update();
        return;
    }
    // With nothing offered yet, a click becomes a manual check, which reports its outcome in a
    // toast.
    if (!update_candidate) {
        check_updates(true);
        return;
    }
    if (!setup.installed) {
        hooks_.show_toast(
            QStringLiteral("A instalação automática está disponível no aplicativo instalado."),
            5000);
        return;
    }
    QString folder;
    try {
        // data_dir may throw; that case is reported like a failed download, leaving the retry text
        // on the button.
        folder = QDir(app::data_dir()).filePath(QStringLiteral("atualizacoes"));
    } catch (const std::exception& e) {
        update_failed(QString::fromUtf8(e.what()));
        return;
    }
    update_active = true;
    // The flag is lowered before the task starts, since an earlier cancelled download left it
    // raised.
    update_cancel->store(false);
    set_button_text(QStringLiteral("Baixando… Clique para cancelar"));
    update_pool->start(
        new UpdateTask(*update_candidate, folder, update_cancel, &sig_, setup.client));
}

// ---- the download's results ----

void UpdateFlow::update_progress(qint64 received, qint64 total) {
    if (update_cancel->load() || !update_active) return;
    // The max keeps the divisor at least 1; 512 received of 2048 gives 25.
    const qint64 percent = received * 100 / std::max<qint64>(1, total);
    set_button_text(QStringLiteral("Atualização %1% · Cancelar").arg(percent));
}

void UpdateFlow::update_downloaded(const QString& path) {
    // While closing, the downloaded file is removed and no state or button changes.
    if (state_.closing()) {
        QFile::remove(path);
        return;
    }
    update_active = false;
    // A cancel that came too late to stop the task still discards the installer and reports the
    // download as cancelled.
    if (update_cancel->load()) {
        QFile::remove(path);
        update_failed(QStringLiteral("Atualização cancelada."));
        return;
    }
    update_ready_ = path;
    set_button_text(QStringLiteral("Instalar atualização"));
    // Installing starts at once. If the canvas has a transform, the path stays in update_ready_
    // and the next click installs it.
    install_update();
}

void UpdateFlow::update_failed(const QString& message) {
    if (state_.closing()) return;
    update_active = false;
    set_button_text(QStringLiteral("Tentar atualização novamente"));
    hooks_.show_toast(message, 6000);
}

void UpdateFlow::install_update() {
    if (canvas_.has_transform()) {
        hooks_.show_toast(
            QStringLiteral("Atualização pronta. Salve a imagem e clique em Instalar atualização."),
            6000);
        return;
    }
    const QString resume_key = QStringLiteral("resume_after_update");
    try {
        // The path is written and synced before launching because the window closes right after a
        // successful launch; a sync status error stops the install.
        settings_.set(resume_key, state_.current_path());
        settings_.q.sync();
        if (settings_.q.status() != QSettings::NoError)
            throw updater::UpdateError(QStringLiteral("as configurações não foram gravadas"));
        setup.launch(update_ready_, setup.install_folder);
    } catch (const std::exception& e) {
        // Nothing is being installed: the next start must not reopen the image as if it were.
        settings_.set(resume_key, QString());
        settings_.q.sync();
        hooks_.show_toast(
            QStringLiteral("Não foi possível iniciar a instalação: ") + QString::fromUtf8(e.what()),
            6000);
        return;
    }
    // This is reached only when launch returned without throwing.
    window_.close();
}

}  // namespace orvane::viewer
