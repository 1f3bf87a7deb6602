#include "decoders/helpers/helper_main.h"

#include <fcntl.h>
#include <unistd.h>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr qsizetype INPUT_LIMIT = qsizetype(2) << 30;

bool write_all(int fd, const QByteArray& bytes) {
    std::size_t done = 0;
    while (done < std::size_t(bytes.size())) {
        const ssize_t n = write(fd, bytes.constData() + done, std::size_t(bytes.size()) - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

int helper_main(const std::function<QByteArray(const QByteArray& input)>& work, bool read_input) {
    const int errors = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);

    QByteArray input;
    if (read_input) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
            input.append(buffer, qsizetype(n));
            if (input.size() > INPUT_LIMIT) {
                write_all(errors, "arquivo grande demais\n");
                return 1;
            }
        }
    }
    try {
        return write_all(STDOUT_FILENO, work(input)) ? 0 : 1;
    } catch (const LoadError& e) {
        write_all(errors, e.text().toUtf8() + '\n');
        return 1;
    }
}

}  // namespace orvane::decoders
