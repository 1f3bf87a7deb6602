#pragma once

#include <QObject>

class QSocketNotifier;

namespace orvane::app {

// Turns SIGTERM and SIGINT into a signal of the event loop: the handler only writes a byte to a
// pipe, and `requested` is emitted once the loop reads it, after whatever the interface thread
// was doing (a save, say) is over. One object per process; the default handling comes back when
// it is destroyed. Does nothing on Windows.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The handlers are in place.
    bool installed() const { return installed_; }

  signals:
    // SIGTERM or SIGINT arrived (once per arrival).
    void requested(int signal_number);

  private:
    void read_pipe();

    bool installed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orvane::app
