/*
 * Turns SIGTERM and SIGINT into a Qt signal using a socket pair. The handler writes the signal
 * number as one byte. A QSocketNotifier wakes the event loop, and read_pipe emits requested once
 * per byte. The socket ends are shared by the whole process, which is why only the first object
 * installs anything. The destructor restores the default handlers and frees the ends.
 */
#include "base/termination_signals.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvane::app {

#ifdef _WIN32

// Windows gets empty bodies, so installed() stays false and requested is never emitted.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::read_pipe() {}

#else

namespace {

// The signals this object takes over. The destructor restores default handling for the same list.
constexpr int HANDLED[] = {SIGTERM, SIGINT};
// [0] is read by the event loop, [1] written by the handler.
int pipe_ends[2] = {-1, -1};

void on_signal(int number) {
    // The handler can interrupt any code, so the errno that write may overwrite is saved and put
    // back.
    const int saved = errno;
    // The signal number fits in one byte, and read_pipe sends it back out unchanged.
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // A second object leaves installed_ false, so its destructor does not undo the first object's
    // handlers.
    if (pipe_ends[0] >= 0) return;  // one per process
    // The ends are non-blocking, so the handler's write cannot stall the interrupted thread and
    // read_pipe's loop can finish. CLOEXEC keeps the ends out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipe_ends) != 0) {
        pipe_ends[0] = pipe_ends[1] = -1;
        return;
    }
    // The notifier is a child of this object and watches the read end through the event loop.
    notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::read_pipe);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : HANDLED) sigaction(number, &action, nullptr);
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : HANDLED) sigaction(number, &action, nullptr);
    // The notifier is deleted before its descriptor is closed, so it never watches a closed
    // descriptor.
    delete notifier_;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    // Resetting the ends lets a later object install the handlers again.
    pipe_ends[0] = pipe_ends[1] = -1;
}

void TerminationSignals::read_pipe() {
    unsigned char bytes[16];
    for (;;) {
        // Drains everything available. read returns -1 on an empty non-blocking socket, and 0 when
        // the other end is closed, which ends the loop.
        const ssize_t n = ::read(pipe_ends[0], bytes, sizeof bytes);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) emit requested(bytes[i]);
    }
}

#endif

}  // namespace orvane::app
