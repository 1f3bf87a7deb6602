#include "decoders/helpers/helper_process.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "base/resource.h"
#include "decoders/load_error.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

namespace orvane::decoders {

namespace {

// How often a waiting decode looks at its cancel flag and the clock.
constexpr int POLL_MS = 10;

#if defined(__SANITIZE_ADDRESS__)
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

[[noreturn]] void fail(const HelperRequest& request, const QString& what) {
    throw LoadError(request.label + QStringLiteral(": ") + what);
}

void set_up(QProcess& process, const HelperLimits& limits) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (SANITIZED) {
        // AddressSanitizer's shadow memory alone is larger than any address-space limit; its
        // allocator gets the bound instead.
        const QString mb = QString::number(limits.address_space >> 20);
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:allocator_may_return_null=1:exitcode=86:"
                                  "max_allocation_size_mb=%1:hard_rss_limit_mb=%1")
                       .arg(mb));
    }
    process.setProcessEnvironment(env);
#ifndef _WIN32
    const rlim_t space = SANITIZED ? RLIM_INFINITY : rlim_t(limits.address_space);
    const rlim_t cpu = rlim_t(limits.deadline_ms / 1000 + 1);
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([space, cpu] {
        const rlimit memory{space, space};
        setrlimit(RLIMIT_AS, &memory);
        const rlimit seconds{cpu, cpu + 1};
        setrlimit(RLIMIT_CPU, &seconds);
#ifdef __linux__
        // A helper whose viewer is gone has nobody to answer.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
#endif
    // Windows: the helper runs without these bounds; the deadline and the cancel flag still stop
    // it (a job object would carry the memory and CPU limits there).
}

void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
}

}  // namespace

HelperLimits helper_limits() {
    HelperLimits limits;
    bool ok = false;
    const int shorter = qEnvironmentVariableIntValue("ORVANE_HELPER_DEADLINE_MS", &ok);
    if (ok && shorter > 0) limits.deadline_ms = std::min(limits.deadline_ms, shorter);
    return limits;
}

QByteArray run_helper(const HelperRequest& request) {
    if (request.program.isEmpty()) fail(request, QStringLiteral("decodificador indisponível"));
    QProcess process;
    set_up(process, request.limits);
    process.start(request.program, request.arguments);
    if (!process.waitForStarted()) fail(request, QStringLiteral("decodificador indisponível"));
    if (!request.input.isEmpty()) process.write(request.input);
    process.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(POLL_MS)) {
        if (request.cancel && request.cancel->load()) {
            stop(process);
            fail(request, QStringLiteral("abandonada"));
        }
        if (clock.elapsed() > request.limits.deadline_ms) {
            stop(process);
            fail(request, QStringLiteral("tempo esgotado"));
        }
    }
    const QByteArray out = process.readAllStandardOutput();
    const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    const bool normal = process.exitStatus() == QProcess::NormalExit;
    if (normal && process.exitCode() == 0) return out;
    // Status 1 with a text is the helper's own refusal; anything else means it was stopped: a
    // limit passed (a signal, or the sanitizer's exit status), or the library gave up the process.
    if (!normal || process.exitCode() != 1 || text.isEmpty())
        fail(request, QStringLiteral("o decodificador parou (memória ou tempo esgotados, ou dados "
                                     "danificados)"));
    // The helper's own texts often name the format already.
    throw LoadError(text.startsWith(request.label) ? text
                                                   : request.label + QStringLiteral(": ") + text);
}

QString helper_program_path(const char* name, const char* build_path) {
    return app::helper_program(QString::fromUtf8(name),
                               build_path ? QString::fromUtf8(build_path) : QString());
}

}  // namespace orvane::decoders
