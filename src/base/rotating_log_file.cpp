/*
 * Writes log lines to a file and keeps a fixed number of numbered backups. The constructor opens
 * the file in append mode and records its size. write_line holds the mutex while it checks the
 * size, rolls over, writes and flushes, so lines from different threads do not mix.
 */
#include "base/rotating_log_file.h"

#include <stdexcept>

#include <QFile>

namespace orvane::app {

RotatingLogFile::RotatingLogFile(QString path, qint64 max_bytes, int backups)
    : path_(std::move(path)), max_bytes_(max_bytes), backups_(backups) {
    open();
}

RotatingLogFile::~RotatingLogFile() {
    if (file_) std::fclose(file_);
}

void RotatingLogFile::open() {
    // Append mode creates the file when it is missing. A failed open throws, so the constructor
    // fails too.
    file_ = std::fopen(QFile::encodeName(path_).constData(), "ab");
    if (!file_) throw std::runtime_error("não foi possível abrir o log: " + path_.toStdString());
    // The stream is moved to the end so that ftell reports the bytes already in the file, which
    // count toward max_bytes.
    std::fseek(file_, 0, SEEK_END);
    size_ = std::ftell(file_);
}

void RotatingLogFile::roll_over() {
    std::fclose(file_);
    file_ = nullptr;
    // Works from the oldest backup down. With two backups: ".2" is removed, ".1" becomes ".2", and
    // the live file becomes ".1". Missing names are skipped.
    for (int i = backups_; i >= 1; --i) {
        const QString target = path_ + QLatin1Char('.') + QString::number(i);
        const QString source = i == 1 ? path_ : path_ + QLatin1Char('.') + QString::number(i - 1);
        if (!QFile::exists(source)) continue;
        QFile::remove(target);
        QFile::rename(source, target);
    }
    open();
}

bool RotatingLogFile::write_line(const QString& line) {
    // The line is encoded before the lock is taken, which keeps the locked section short.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::lock_guard lock(mutex_);
    try {
        // With max 1,000,000 and 999,990 bytes already written, a 10-byte line reaches the limit
        // and rolls over first. A failure to reopen becomes a false return instead of an
        // exception.
        if (size_ + bytes.size() >= max_bytes_) roll_over();
    } catch (const std::exception&) {
        return false;
    }
    const size_t written = std::fwrite(bytes.constData(), 1, bytes.size(), file_);
    // Flushing after each line keeps the file complete if the process dies.
    std::fflush(file_);
    size_ += static_cast<qint64>(written);
    return written == static_cast<size_t>(bytes.size());
}

}  // namespace orvane::app
