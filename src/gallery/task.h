#pragma once

#include <functional>

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>

class QThreadPool;

namespace orvane::gallery {

// Carrier of one kind of background result. Created on the interface thread with a parent there,
// so emissions from pool threads reach their receivers as queued calls on the interface thread.
class Signals : public QObject {
    Q_OBJECT

  public:
    explicit Signals(QObject* parent = nullptr);

  signals:
    void result(const QVariant& value);
    void error(const QString& message);
};

// One background job of the gallery: runs `fn` on a pool thread and emits its value through
// `result`, or the failure's text through `error` (and nothing else). Deleted by the pool.
// The owner of `carrier` waits for the pool before destroying it.
class Task : public QRunnable {
  public:
    Task(std::function<QVariant()> fn, Signals* carrier);
    void run() override;

  private:
    std::function<QVariant()> fn_;
    Signals* signals_;
};

// Starts fn on the pool as a Task reporting through carrier.
void start_task(QThreadPool* pool, std::function<QVariant()> fn, Signals* carrier);

}  // namespace orvane::gallery
