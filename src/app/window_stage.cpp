/*
 * Runs the self-test's window stage inside a temporary data directory. ThrowAwayData points
 * data_dir() there for its lifetime and undoes everything in its destructor.
 * check_window_and_library opens the library window, starts a scan of the folder and polls until
 * the scan ends or ten seconds pass, pumping events itself because no event loop runs.
 */
#include "app/window_stage.h"

#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "base/data_dir.h"
#include "gallery/gallery.h"
#include "settings/settings.h"
#include "viewer/window/main_window.h"

namespace orvane::app {

namespace {

constexpr qint64 SCAN_DEADLINE_MS = 10000;
constexpr auto PAUSE = std::chrono::milliseconds(5);

// Everything the stage made goes away, also when a step failed: the windows, the data
// directory override and the throw-away directory with all its contents.
class ThrowAwayData {
  public:
    ThrowAwayData()
        : dir_(QDir(QDir::tempPath()).filePath(QStringLiteral("orvanephotos-ui-test-XXXXXX"))) {
        if (!dir_.isValid())
            throw std::runtime_error("não foi possível criar a pasta temporária do autoteste");
        // From here on data_dir() returns the temporary folder, so anything placed through it
        // lands there.
        set_data_dir_override(dir_.path());
    }
    ~ThrowAwayData() {
        if (window) {
            window->close();
            window->deleteLater();
            QCoreApplication::processEvents();
            // Deferred deletions run when the event loop is entered; there is none here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Cleared before the folder is removed, so nothing later resolves data_dir() to a deleted
        // path.
        set_data_dir_override(std::nullopt);
        dir_.remove();
    }
    ThrowAwayData(const ThrowAwayData&) = delete;
    ThrowAwayData& operator=(const ThrowAwayData&) = delete;

    viewer::MainWindow* window = nullptr;

  private:
    QTemporaryDir dir_;
};

}  // namespace

void check_window_and_library(std::FILE* out, const QString& folder) {
    ThrowAwayData data;
    {
        viewer::Settings settings;
        // sync writes the value to disk before the window is built, and the scope ends this
        // Settings object first.
        settings.set(QStringLiteral("check_updates"), false);
        settings.q.sync();
    }
    data.window = new viewer::MainWindow();
    data.window->open_library();
    auto* library = qobject_cast<gallery::Gallery*>(data.window->gallery());
    if (!library) throw std::runtime_error("a janela da biblioteca não foi criada no autoteste");
    library->manage_library();
    QCoreApplication::processEvents();

    library->start_scan(QStringList{QDir(folder).absolutePath()});
    QElapsedTimer clock;
    clock.start();
    while (library->busy() && clock.elapsed() < SCAN_DEADLINE_MS) {
        QCoreApplication::processEvents();
        // The 5 ms sleep keeps the poll from spinning flat out; about 2000 rounds fit in the 10 s
        // deadline.
        std::this_thread::sleep_for(PAUSE);
    }
    if (library->busy())
        throw std::runtime_error("A varredura da biblioteca não terminou no autoteste");
    std::fputs("interface e biblioteca: OK\n", out);
    std::fflush(out);
}

}  // namespace orvane::app
