#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "updater/update.h"
#include "updater/update_download.h"

class QNetworkReply;
class QThreadPool;
class QWidget;

namespace orvane::viewer {

class ImageCanvas;
class Settings;
class TopBar;
class ViewerSignals;
class ViewerState;
class WindowHooks;

// What the update flow depends on outside the window; tests replace it to reach a loopback
// channel and to see the installer start without running one.
struct UpdateSetup {
    updater::System system = updater::running_system();
    // The program runs as an installed release build (a development run downloads nothing).
    bool installed = false;
    // The channel (manifest address and trusted installer addresses) and TLS settings.
    updater::HttpsClient client;
    // Starts the installer (path, install folder) or throws UpdateError.
    std::function<qint64(const QString&, const QString&)> launch;
    // The folder the installer installs to.
    QString install_folder;

    // The running program's own setup.
    static UpdateSetup running();
};

// The viewer's side of updating: the manifest check (4 s after start when `check_updates` is on,
// and on demand), the top bar's update button through its whole life (offer, download with
// progress and cancel, install, retry), the download on a one-thread pool, and the hand-over to
// the installer with the shown image remembered under "resume_after_update".
class UpdateFlow : public QObject {
    Q_OBJECT

  public:
    // Manifests larger than this are refused.
    static constexpr qint64 MAX_MANIFEST = 1000000;

    // The flow shows itself on the top bar's update button; the window is closed to install.
    UpdateFlow(const ViewerState& state, WindowHooks& hooks, Settings& settings,
               const ImageCanvas& canvas, TopBar& topbar, ViewerSignals& sig, QWidget& window,
               UpdateSetup setup = UpdateSetup::running());

    QThreadPool* update_pool = nullptr;  // 1 thread: the download
    std::shared_ptr<std::atomic<bool>> update_cancel;
    bool update_active = false;                       // a download is running
    std::optional<updater::Update> update_candidate;  // the last update offered
    QTimer check_timer;                               // single-shot, 4000 ms after start
    UpdateSetup setup;

    // Requests the manifest, unless the window is closing or a request is in flight.
    void check_updates(bool manual = false);
    // The update button's click: cancel, save hint, install, check, or download.
    void start_update();
    // Cancels the download, drops a queued one and waits for a running one (window closing).
    void shutdown();

    // A manifest request is in flight.
    bool checking() const { return checking_updates_; }
    // The verified installer waiting to be started, or empty.
    const QString& ready_installer() const { return update_ready_; }

  private:
    void on_update_reply(QNetworkReply* reply, bool oversized);
    void offer(const updater::Update& update);
    void update_progress(qint64 received, qint64 total);
    void update_downloaded(const QString& path);
    void update_failed(const QString& message);
    void install_update();
    void set_button_text(const QString& text);

    const ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    const ImageCanvas& canvas_;
    TopBar& topbar_;
    ViewerSignals& sig_;
    QWidget& window_;
    QString update_ready_;
    bool checking_updates_ = false;
    bool manual_update_check_ = false;
};

}  // namespace orvane::viewer
