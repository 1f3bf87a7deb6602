/*
 * Routes each Logger record to one place, in order of preference: a forward function set by
 * set_log_forward, the rotating file installed by set_log_file, or standard error for warnings and
 * errors. The file sink is a shared pointer swapped under a mutex, so a writer keeps its copy
 * alive while another thread replaces it. The forward is an atomic function pointer.
 */
#include "base/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include <QDateTime>
#include <QDir>

#include "base/data_dir.h"
#include "base/rotating_log_file.h"
#include "base/unhandled_failure.h"

namespace orvane::app {
namespace {

std::mutex sink_mutex;
std::shared_ptr<RotatingLogFile> sink;

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "INFO";
}

std::atomic<LogForward> log_forward{nullptr};

std::shared_ptr<RotatingLogFile> current_sink() {
    std::lock_guard lock(sink_mutex);
    return sink;
}

}  // namespace

QString format_record(LogLevel level, const QString& logger, const QString& message) {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QLatin1Char(' ') +
           QLatin1String(level_name(level)) + QLatin1Char(' ') + logger + QStringLiteral(": ") +
           message;
}

void Logger::log(LogLevel level, const QString& message) const {
    // Debug records are dropped everywhere, including the forward, since Debug (10) is below Info
    // (20).
    if (level < LogLevel::Info) return;
    if (const LogForward forward = log_forward.load()) {
        forward(level, name_, message);
        return;
    }
    if (auto file = current_sink()) {
        file->write_line(format_record(level, name_, message));
        return;
    }
    // With no sink at all, standard error gets the bare message, without time, level or name.
    if (level >= LogLevel::Warning) {
        const QByteArray bytes = (message + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    }
}

void set_log_file(const QString& path) {
    auto file = path.isEmpty() ? nullptr : std::make_shared<RotatingLogFile>(path);
    std::lock_guard lock(sink_mutex);
    sink = std::move(file);
}

void set_log_forward(LogForward forward) {
    log_forward.store(forward);
}

void setup_logging() {
    set_log_file(QDir(data_dir()).filePath(QStringLiteral("orvane-photos.log")));
    install_unhandled_failure_hook();
}

}  // namespace orvane::app
