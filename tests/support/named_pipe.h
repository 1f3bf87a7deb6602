#pragma once

#include <functional>

#include <QString>

namespace orvane::testing {

// A named pipe (FIFO) at a path of the test's, removed with the object.
class NamedPipe {
  public:
    explicit NamedPipe(QString path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return made_; }
    const QString& path() const { return path_; }

    // Runs `reader` on a thread of its own and tells whether it came back by itself, without a
    // writer ever opening the pipe. A reader stuck in open() or read() is then set free (a writer
    // opens the pipe and closes it again, so the reader sees its end) and the answer is false.
    bool returns_without_writer(const std::function<void()>& reader) const;

  private:
    QString path_;
    bool made_ = false;
};

}  // namespace orvane::testing
