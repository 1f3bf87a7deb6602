#include "support/named_pipe.h"

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace orvane::testing {

namespace {

// Long enough for any refusal of ours, short enough for a test that would otherwise hang.
constexpr auto GRACE = std::chrono::seconds(5);

}  // namespace

NamedPipe::NamedPipe(QString path) : path_(std::move(path)) {
    made_ = ::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0;
}

NamedPipe::~NamedPipe() {
    if (made_) ::unlink(QFile::encodeName(path_).constData());
}

bool NamedPipe::returns_without_writer(const std::function<void()>& reader) const {
    std::packaged_task<void()> task(reader);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool by_itself = done.wait_for(GRACE) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    thread.join();
    return by_itself;
}

}  // namespace orvane::testing
