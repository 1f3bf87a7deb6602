#include "app/launch.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include "app/application.h"
#include "base/log.h"
#include "base/resource.h"
#include "app/single_instance.h"
#include "decoders/decode.h"
#include "theme/logo.h"
#include "theme/style_sheet.h"
#include "viewer/image_loader.h"
#include "viewer/main_window.h"
#include "viewer/settings.h"

namespace orvane::app {

namespace {

void load_fonts() {
    for (const char* file :
         {"Inter-Regular.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf", "Inter-ExtraBold.ttf"}) {
        const QString path = resource(
            {QStringLiteral("assets"), QStringLiteral("fonts"), QString::fromLatin1(file)});
        if (QFileInfo::exists(path)) QFontDatabase::addApplicationFont(path);
    }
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
    decoders::initialize_decoders();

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

    load_fonts();
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(theme::QSS);
    QApplication::setWindowIcon(theme::app_icon());

    viewer::MainWindow window;
    window.loader->set_quick_first_paint(true);  // the first photo painted before its full decode
    if (instance) instance->serve(&window);
    window.show();

    // Read and cleared before anything opens, so a resume that fails is not tried again.
    const QString resume = window.s->get(QStringLiteral("resume_after_update")).toString();
    window.s->set(QStringLiteral("resume_after_update"), QString());
    window.s->q.sync();

    if (!paths.isEmpty()) {
        window.open_paths(paths);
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
