/*
 * Checks that an exception thrown from an event handler inside the event loop is written to the
 * log and does not end the loop. A posted User event makes Faulty throw. A timer 50 ms later
 * records that the loop still runs and then quits it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "app/application.h"
#include "base/log.h"

namespace {

// An object whose handler fails on the first custom event.
class Faulty : public QObject {
public:
    bool event(QEvent* event) override {
        // Only User events throw; every other event goes to QObject's handler as usual.
        if (event->type() == QEvent::User) throw std::runtime_error("falha proposital");
        return QObject::event(event);
    }
};

}  // namespace

TEST(UnhandledFailure, EventHandlerFailureIsLoggedAndTheLoopGoesOn) {
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("orvane-photos.log"));
    orvane::app::set_log_file(log_path);
    Faulty faulty;
    bool later = false;
    QCoreApplication::postEvent(&faulty, new QEvent(QEvent::User));
    // The timer fires only if the loop survived the failure, so later doubles as the check that
    // the loop went on.
    QTimer::singleShot(50, [&] {
        later = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The log path is cleared before the file is read back and before the temporary folder is
    // removed.
    orvane::app::set_log_file({});
    EXPECT_TRUE(later);
    QFile log(log_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" ERROR orvanephotos: erro não tratado:\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("std::runtime_error: falha proposital")));
}

int main(int argc, char** argv) {
    // The offscreen platform is set before the Application is built, because Qt reads it when the
    // application starts. The Application also provides qApp and the loop that the test runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    orvane::app::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
