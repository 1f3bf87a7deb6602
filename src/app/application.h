#pragma once

#include <QApplication>

namespace orvane::app {

// The Qt application object of the interface. A failure escaping an event handler is logged
// ("erro não tratado:") and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orvane::app
