#pragma once

#include <QString>

namespace orvane::app {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40 };

// A named logger ("orvanephotos", "orvanephotos.decoders", ...). Every record reaches the one root
// handler: the rotating log file once setup_logging() ran, otherwise standard error for WARNING
// and above as bare message lines. Safe to use from any thread.
class Logger {
  public:
    explicit Logger(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    void log(LogLevel level, const QString& message) const;
    void debug(const QString& message) const { log(LogLevel::Debug, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void warning(const QString& message) const { log(LogLevel::Warning, message); }
    void error(const QString& message) const { log(LogLevel::Error, message); }

  private:
    QString name_;
};

// The file "orvane-photos.log" in the data directory, INFO threshold, rotation at 1,000,000 bytes
// with two backups, plus the hook for unhandled failures. Throws when the file cannot be opened.
void setup_logging();

// Sends the records to the given file instead (tests); an empty path restores standard error.
void set_log_file(const QString& path);

// Hands every record to `forward` instead of this copy's own sink (nullptr restores it). A module
// loaded at run time carries its own copy of this log; the program hands it its records this way.
using LogForward = void (*)(LogLevel level, const QString& logger, const QString& message);
void set_log_forward(LogForward forward);

// One formatted record line, without the line end: "2025-03-14 09:26:53,589 INFO name: message".
QString format_record(LogLevel level, const QString& logger, const QString& message);

}  // namespace orvane::app
