/*
 * Runs helper programs for the decoders and returns the body of their reply. On POSIX, run_helper
 * keeps a pool of idle children keyed by program and limits and takes one or spawns a new one over
 * a socket pair. exchange then sends the request frame and reads the header and body, checking the
 * cancel flag and the deadline on each poll. A child that replied in full goes back to the pool,
 * and reply_of turns a refusal into a LoadError. On Windows, each request starts its own QProcess.
 * helper_limits supplies the limits, which an environment variable can shorten.
 */
#include "decoders/helpers/helper_process.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include "base/resource.h"
#include "decoders/helpers/helper_frames.h"
#include "decoders/load_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
extern char** environ;
#else
#include <QProcess>
#endif

namespace orvane::decoders {

namespace {

// How often a waiting decode looks at its cancel flag and the clock.
constexpr int POLL_MS = 10;
// Started helpers kept for the next requests, per program and limits.
constexpr std::size_t IDLE_PER_PROGRAM = 4;

#if defined(__SANITIZE_ADDRESS__)
// SANITIZED is true in an AddressSanitizer build, detected through the GCC macro or Clang's
// __has_feature.
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

const QString STOPPED =
    QStringLiteral("o decodificador parou (memória ou tempo esgotados, ou dados danificados)");

[[noreturn]] void fail(const HelperRequest& request, const QString& what) {
    throw LoadError(request.label + QStringLiteral(": ") + what);
}

// The deadline is rounded down to whole seconds, plus one: 30000 ms gives 31 s and 500 ms gives 1
// s.
int cpu_seconds(const HelperLimits& limits) {
    return limits.deadline_ms / 1000 + 1;
}

// AddressSanitizer's shadow memory alone is larger than any address-space limit; its allocator
// gets the bound instead (and an exit status of its own when it stops the helper).
QString sanitizer_options(const HelperLimits& limits) {
    // The shift turns bytes into MiB, so 4 GiB gives 4096 for both bounds.
    return QStringLiteral(
               "detect_leaks=0:allocator_may_return_null=1:exitcode=86:"
               "max_allocation_size_mb=%1:hard_rss_limit_mb=%1")
        .arg(limits.address_space >> 20);
}

// A refusal with an empty or blank text means the helper stopped without a reason. "LibRaw: pedido
// inválido" already starts with the label and is kept as is; a bare "bad data" becomes "LibRaw:
// bad data".
QByteArray reply_of(const HelperRequest& request, bool done, QByteArray body) {
    if (done) return body;
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty()) fail(request, STOPPED);
    // The helpers' own texts often name the format already.
    throw LoadError(text.startsWith(request.label) ? text
                                                   : request.label + QStringLiteral(": ") + text);
}

#ifndef _WIN32

// One started helper: its process and the socket that is its standard input and output.
struct Child {
    pid_t pid = -1;
    int socket = -1;

    // Killing before closing and waiting keeps waitpid from blocking on a live child. Resetting
    // pid and socket to -1 makes a second call do nothing.
    void close_and_reap(bool kill_first) {
        if (kill_first && pid > 0) kill(pid, SIGKILL);
        if (socket >= 0) close(socket);
        if (pid > 0) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        pid = -1;
        socket = -1;
    }
};

Child spawn(const HelperRequest& request) {
    const QByteArray program = QFile::encodeName(request.program);
    const std::string cpu = std::to_string(cpu_seconds(request.limits));
    // Under the sanitizer the helper sets no address-space limit of its own (see above).
    const std::string space = std::to_string(SANITIZED ? 0 : request.limits.address_space);
    std::vector<char*> argv = {
        const_cast<char*>(program.constData()), const_cast<char*>("--cpu-seconds"),
        const_cast<char*>(cpu.c_str()),         const_cast<char*>("--address-space"),
        const_cast<char*>(space.c_str()),       nullptr};
    const QByteArray asan = "ASAN_OPTIONS=" + sanitizer_options(request.limits).toUtf8();
    std::vector<char*> envp;
    // Any inherited ASAN_OPTIONS is dropped, so under the sanitizer only the options built here
    // reach the child.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) envp.push_back(*e);
    if (SANITIZED) envp.push_back(const_cast<char*>(asan.constData()));
    envp.push_back(nullptr);

    int ends[2];
    // SOCK_CLOEXEC keeps the viewer's end out of the child; the dup2 copies made onto standard
    // input and output are not close-on-exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        fail(request, QStringLiteral("decodificador indisponível"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int status = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The viewer closes the child's end, so once the child exits, recv returns 0 instead of
    // waiting.
    close(ends[1]);
    if (status != 0) {
        close(ends[0]);
        fail(request, QStringLiteral("decodificador indisponível"));
    }
    // Non-blocking, so send and recv return at once and the loop in exchange keeps checking cancel
    // and the clock.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return {pid, ends[0]};
}

// Started helpers waiting for work, by program and limits.
class Pool {
  public:
    static Pool& instance() {
        // A function-local static, built once on first use; its destruction at exit kills the idle
        // children.
        static Pool pool;
        return pool;
    }
    ~Pool() {
        for (auto& children : idle_)
            for (Child& child : children) child.close_and_reap(true);
    }
    std::optional<Child> take(const QString& key) {
        std::lock_guard guard(mutex_);
        auto it = idle_.find(key);
        if (it == idle_.end() || it->empty()) return std::nullopt;
        Child child = it->back();
        it->pop_back();
        return child;
    }
    // The lock is released before a surplus child is killed and waited for, so other threads are
    // not held up by that wait. A fifth idle child for one key is killed.
    void give_back(const QString& key, Child child) {
        {
            std::lock_guard guard(mutex_);
            std::vector<Child>& children = idle_[key];
            if (children.size() < IDLE_PER_PROGRAM) {
                children.push_back(child);
                return;
            }
        }
        child.close_and_reap(true);
    }

  private:
    std::mutex mutex_;
    QHash<QString, std::vector<Child>> idle_;
};

enum class Outcome { Replied, Died };

// Sends the request and reads the reply, polling the cancel flag and the clock. Died: the helper
// closed the connection before a whole reply (killed by a limit, or gone while idle).
Outcome exchange(const HelperRequest& request, Child& child, const QByteArray& frame,
                 const QElapsedTimer& clock, bool& done, QByteArray& body) {
    qsizetype sent = 0;
    char header[REPLY_HEADER_SIZE];
    qsizetype header_got = 0;
    qsizetype body_got = 0;
    while (true) {
        if (request.cancel && request.cancel->load()) {
            child.close_and_reap(true);
            fail(request, QStringLiteral("abandonada"));
        }
        if (clock.elapsed() > request.limits.deadline_ms) {
            child.close_and_reap(true);
            fail(request, QStringLiteral("tempo esgotado"));
        }
        // Writing is watched only while part of the frame is unsent; reading is always watched.
        pollfd watch{child.socket, short(POLLIN | (sent < frame.size() ? POLLOUT : 0)), 0};
        if (poll(&watch, 1, POLL_MS) < 0 && errno != EINTR) return Outcome::Died;
        if (sent < frame.size() && (watch.revents & POLLOUT)) {
            const ssize_t n = send(child.socket, frame.constData() + sent,
                                   std::size_t(frame.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) return Outcome::Died;
            if (n > 0) sent += n;
        }
        if (!(watch.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // The header first, then the body straight into its own buffer.
        const bool in_header = header_got < REPLY_HEADER_SIZE;
        char* into = in_header ? header + header_got : body.data() + body_got;
        const qsizetype wanted =
            in_header ? REPLY_HEADER_SIZE - header_got : body.size() - body_got;
        const ssize_t n = recv(child.socket, into, std::size_t(wanted), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Outcome::Died;
        if (n < 0) continue;
        if (in_header) {
            header_got += n;
            if (header_got < REPLY_HEADER_SIZE) continue;
            quint64 length = 0;
            // Byte 0 is the status, and bytes 1 to 8 hold the little-endian length.
            for (int i = 8; i >= 1; --i) length = (length << 8) | quint8(header[i]);
            // A reply length above 4 GiB is treated as a dead helper.
            if (length > (quint64(4) << 30)) return Outcome::Died;
            done = header[0] == '\0';
            body = QByteArray(qsizetype(length), Qt::Uninitialized);
        } else {
            body_got += n;
        }
        // A zero-length body completes in the same pass that finishes the header.
        if (header_got == REPLY_HEADER_SIZE && body_got == body.size()) return Outcome::Replied;
    }
}

#endif

}  // namespace

// Under the sanitizer the deadline is tripled. ORVANE_HELPER_DEADLINE_MS can only shorten it, and
// a zero, negative or non-numeric value is ignored.
HelperLimits helper_limits() {
    HelperLimits limits;
    if (SANITIZED) limits.deadline_ms *= 3;
    bool ok = false;
    const int shorter = qEnvironmentVariableIntValue("ORVANE_HELPER_DEADLINE_MS", &ok);
    if (ok && shorter > 0) limits.deadline_ms = std::min(limits.deadline_ms, shorter);
    return limits;
}

#ifndef _WIN32

QByteArray run_helper(const HelperRequest& request) {
    if (request.program.isEmpty() || access(QFile::encodeName(request.program), X_OK) != 0)
        fail(request, QStringLiteral("decodificador indisponível"));
    // Children are shared only between requests with the same program and limits, for example
    // "...|4294967296|31".
    const QString key = request.program + QLatin1Char('|') +
                        QString::number(request.limits.address_space) + QLatin1Char('|') +
                        QString::number(cpu_seconds(request.limits));
    const QByteArray frame = request_frame(request.arguments, request.input);
    // The clock starts once, so a retry spends what is left of the same deadline.
    QElapsedTimer clock;
    clock.start();
    // A helper kept from an earlier request may have gone meanwhile: one more try, started afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<Child> kept = attempt == 0 ? Pool::instance().take(key) : std::nullopt;
        Child child = kept ? *kept : spawn(request);
        bool done = false;
        QByteArray body;
        if (exchange(request, child, frame, clock, done, body) == Outcome::Replied) {
            // A child goes back to the pool only after a whole reply, refusals included, so the
            // next frame starts on a clean connection; helper_main keeps serving after a refusal.
            Pool::instance().give_back(key, child);
            return reply_of(request, done, std::move(body));
        }
        child.close_and_reap(true);
        // Only a kept helper gets a second try; if a freshly started one dies, the request ends in
        // STOPPED.
        if (!kept) break;
    }
    fail(request, STOPPED);
}

#else

// Windows: one helper per request through QProcess, without the address-space and CPU-time
// limits (a job object would carry them there); the deadline and the cancel flag still stop it.
QByteArray run_helper(const HelperRequest& request) {
    if (request.program.isEmpty()) fail(request, QStringLiteral("decodificador indisponível"));
    QProcess process;
    process.start(request.program,
                  {QStringLiteral("--cpu-seconds"), QString::number(cpu_seconds(request.limits))});
    if (!process.waitForStarted()) fail(request, QStringLiteral("decodificador indisponível"));
    process.write(request_frame(request.arguments, request.input));
    // Closing the write channel ends the helper's input after this one request, so its loop
    // returns and the process finishes.
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(POLL_MS)) {
        if ((request.cancel && request.cancel->load()) ||
            clock.elapsed() > request.limits.deadline_ms) {
            process.kill();
            process.waitForFinished();
            fail(request, request.cancel && request.cancel->load()
                              ? QStringLiteral("abandonada")
                              : QStringLiteral("tempo esgotado"));
        }
    }
    const QByteArray out = process.readAllStandardOutput();
    // Fewer bytes than a header means the helper stopped before replying.
    if (out.size() < REPLY_HEADER_SIZE) fail(request, STOPPED);
    // The header's length field is not read here; everything after the nine header bytes is taken
    // as the body.
    return reply_of(request, out[0] == '\0', out.mid(REPLY_HEADER_SIZE));
}

#endif

QString helper_program_path(const char* name, const char* build_path) {
    // A null build_path is passed on as an empty QString.
    return app::helper_program(QString::fromUtf8(name),
                               build_path ? QString::fromUtf8(build_path) : QString());
}

}  // namespace orvane::decoders
