/*
 * Runs a helper program's request loop. Limits are read from the command line once. The
 * address-space limit is set for the whole process, while the processor-time limit is moved
 * forward before each request. Each request is read whole from standard input and handed to work,
 * and the answer is written back as header and body. The loop ends when input ends or a write
 * fails.
 */
#include "decoders/helpers/helper_main.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

#include "decoders/helpers/helper_frames.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

bool write_all(int fd, const QByteArray& bytes) {
    std::size_t done = 0;
    while (done < std::size_t(bytes.size())) {
        const ssize_t n = write(fd, bytes.constData() + done, std::size_t(bytes.size()) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Lets the coming request use `seconds` of processor time beyond what the process used so far.
void bound_next_request(long seconds) {
    if (seconds <= 0) return;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The +1 rounds the used time up: with 12.7 s used and 30 s allowed, the soft limit becomes 12
    // + 1 + 30 = 43 s.
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    // The hard limit stays infinite so the soft limit can be raised again for the next request.
    const rlimit limit{used + rlim_t(seconds), RLIM_INFINITY};
    setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace

int helper_main(
    int argc, char** argv,
    const std::function<QByteArray(const QStringList& arguments, const QByteArray& input)>& work) {
    long cpu_seconds = 0;
    unsigned long long address_space = 0;
    // Each flag needs a value after it. A flag at the very end is ignored, and a value that is not
    // a number reads as 0, which sets no limit.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--cpu-seconds") == 0) cpu_seconds = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--address-space") == 0)
            address_space = std::strtoull(argv[i + 1], nullptr, 10);
    }
    if (address_space > 0) {
        // The soft and hard limits are equal, so this bound cannot be raised later.
        const rlimit memory{rlim_t(address_space), rlim_t(address_space)};
        setrlimit(RLIMIT_AS, &memory);
    }
#ifdef __GLIBC__
    // Large buffers stay with the process between requests instead of being handed back and
    // faulted in afresh by the next one.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
#ifdef __linux__
    // A helper whose viewer is gone has nobody to answer.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);

    while (true) {
        bound_next_request(cpu_seconds);
        std::optional<HelperRequestFrame> request = read_request_frame(STDIN_FILENO);
        // End of input, or a malformed frame, ends the helper normally.
        if (!request) return 0;
        QByteArray reply;
        bool done = true;
        try {
            reply = work(request->arguments, request->input);
        } catch (const LoadError& e) {
            reply = e.text().toUtf8();
            done = false;
        }
        if (!write_all(STDOUT_FILENO, reply_header(done, quint64(reply.size()))) ||
            !write_all(STDOUT_FILENO, reply))
            return 1;
    }
}

}  // namespace orvane::decoders
