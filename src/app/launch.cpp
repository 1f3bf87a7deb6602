#include "app/launch.h"

#include <QLabel>

#include "app/application.h"
#include "app/log.h"
#include "decoders/decode.h"

namespace orvane::app {

// Provisional launch: a plain window until the viewer exists.
int launch(int argc, char** argv, const QStringList& paths) {
    setup_logging();
    Application app(argc, argv);
    decoders::initialize_decoders();
    QLabel window(paths.join(QLatin1Char('\n')));
    window.setWindowTitle(QStringLiteral("Orvane Photos"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}

}  // namespace orvane::app
