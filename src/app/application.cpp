/*
 * Event delivery that reports any exception escaping a handler and returns the event as unhandled,
 * so the loop goes on.
 */
#include "app/application.h"

#include "base/unhandled_failure.h"

namespace orvane::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_unhandled(std::current_exception());
        return false;
    }
}

}  // namespace orvane::app
