#include "app/launch.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/application.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "base/log.h"
#include "base/resource.h"
#include "base/termination_signals.h"
#include "decoders/codec_module.h"
#include "settings/settings.h"
#include "theme/style_sheet.h"
#include "viewer/browsing/file_order.h"
#include "viewer/loading/early_jpeg.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"

namespace orvane::app {

namespace {

// The decoders' start-up, when a photo was asked for, at the latest this long after the launch.
constexpr int START_DECODERS_AFTER_MS = 1500;

void load_fonts() {
    for (const char* file :
         {"Inter-Regular.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf", "Inter-ExtraBold.ttf"}) {
        const QString path = resource(
            {QStringLiteral("assets"), QStringLiteral("fonts"), QString::fromLatin1(file)});
        if (QFileInfo::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

// The largest canvas the first photo may meet, in device pixels: the window's first size on the
// primary screen, or the whole screen when a size of the user's is restored.
QSize first_picture_cover() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize available = screen->availableSize();
    const bool restored = viewer::Settings().q.contains(QStringLiteral("geometry"));
    const QSize window = restored ? available : QSize(1280, 820).boundedTo(available);
    return window * screen->devicePixelRatio();
}

}  // namespace

int launch(int argc, char** argv, const QStringList& paths) {
    setup_logging();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane Photos"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvik"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvane-photos"));
    // Qt's own dialogs and buttons speak the interface's language too.
    install_qt_translations(app);
    // With a photo to show, the codec libraries are loaded on a worker once its quick picture is
    // on the way: the first decode calls for them anyway, and they are not needed to paint a JPEG.
    if (paths.isEmpty()) decoders::preload_codec_module();

    const bool single = viewer::Settings().get_bool(QStringLiteral("single_instance"));
    std::unique_ptr<SingleInstance> instance;
    if (single) {
        if (send_to_running(paths)) return 0;
        instance = std::make_unique<SingleInstance>();
        switch (instance->claim(paths)) {
            case SingleInstance::Claim::Listening:
                break;
            case SingleInstance::Claim::Forwarded:
                return 0;
            case SingleInstance::Claim::Failed:
                Logger("orvanephotos")
                    .error(QStringLiteral("não foi possível reservar a instância única: %1")
                               .arg(instance->error_string()));
                return 1;
        }
    }

    // One photo asked for: its decode starts now, beside the building of the window.
    std::shared_ptr<viewer::EarlyJpeg> early;
    if (paths.size() == 1) {
        const QString path = viewer::normalized_path(paths.first());
        if (QFileInfo(path).isFile())
            early = std::make_shared<viewer::EarlyJpeg>(path, first_picture_cover());
    }

    load_fonts();
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(theme::QSS);

    viewer::MainWindow window;
    // Other windows (the library, dialogs) take the main window's icon once it has one.
    QObject::connect(&window, &viewer::MainWindow::firstFrameShown, &app,
                     [&window] { QApplication::setWindowIcon(window.windowIcon()); });
    // The first photo is painted before its full decode.
    window.loader()->set_quick_first_paint(true, std::move(early));
    if (instance) instance->serve(&window);
    // SIGTERM and SIGINT end the program as "Sair" (Ctrl+Q) does: the window closes once the
    // interface thread is free, so a save under way is finished (or rolled back) first.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &window, [&window] {
        window.close();
        QCoreApplication::quit();
    });
    window.show();

    // Read and cleared before anything opens, so a resume that fails is not tried again.
    const QString resume = window.settings()->get(QStringLiteral("resume_after_update")).toString();
    window.settings()->set(QStringLiteral("resume_after_update"), QString());
    window.settings()->q.sync();

    if (!paths.isEmpty()) {
        window.open_paths(paths);
        // Also when nothing there needed decoding (a folder without images): the library routes
        // its messages to our log and the codecs are ready before the user reaches for them.
        QTimer::singleShot(START_DECODERS_AFTER_MS, &app, [] { decoders::preload_codec_module(); });
    } else if (!resume.isEmpty() && QFileInfo(resume).isFile()) {
        window.open_path(resume);
    } else {
        window.open_library();
    }

    const int code = app.exec();
    if (instance) instance->close();
    return code;
}

}  // namespace orvane::app
