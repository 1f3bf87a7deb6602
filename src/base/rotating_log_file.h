#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include <QString>

namespace orvane::app {

// An append-only UTF-8 file that rolls over to ".1" (and ".1" to ".2") before a line would make
// it reach max_bytes. Lines from many threads never interleave.
class RotatingLogFile {
  public:
    RotatingLogFile(QString path, qint64 max_bytes = 1'000'000, int backups = 2);
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    const QString& path() const { return path_; }
    // Appends the text and a line end; returns false when writing failed.
    bool write_line(const QString& line);

  private:
    void open();
    void roll_over();

    QString path_;
    qint64 max_bytes_;
    int backups_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    qint64 size_ = 0;
};

}  // namespace orvane::app
