/*
 * Runs a function on a thread pool and reports its value or failure through a Signals carrier;
 * start_task wraps the function in a self-deleting Task.
 */
#include "gallery/task.h"

#include <exception>

#include <QThreadPool>

namespace orvane::gallery {

Signals::Signals(QObject* parent) : QObject(parent) {}

Task::Task(std::function<QVariant()> fn, Signals* carrier) : fn_(std::move(fn)), signals_(carrier) {
    setAutoDelete(true);
}

void Task::run() {
    QVariant value;
    try {
        value = fn_();
    } catch (const std::exception& failure) {
        emit signals_->error(QString::fromUtf8(failure.what()));
        return;
    } catch (...) {
        emit signals_->error(QStringLiteral("erro desconhecido"));
        return;
    }
    emit signals_->result(value);
}

void start_task(QThreadPool* pool, std::function<QVariant()> fn, Signals* carrier) {
    pool->start(new Task(std::move(fn), carrier));
}

}  // namespace orvane::gallery
