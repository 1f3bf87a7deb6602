// orvane-jxr-helper: decodes one JPEG XR file read from standard input and writes the sample array
// to standard output (see jxr_wire.h). "--max-pixels N" sets the pixel count above which the image
// is decoded reduced (the display limit by default). Exit status 0 on success; otherwise 1 with the
// error text on standard error. jxrlib can abort on damaged data; running it here keeps the viewer
// alive.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <QByteArray>

#include "decoders/codec_set/jxr_native.h"
#include "decoders/codec_set/jxr_wire.h"
#include "decoders/load_error.h"

namespace {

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

int main(int argc, char** argv) {
    std::uint64_t max_pixels = orvane::decoders::MAX_ARRAY_PIXELS;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-pixels") == 0 && i + 1 < argc) {
            bool ok = false;
            max_pixels = QByteArray(argv[++i]).toULongLong(&ok);
            if (!ok || max_pixels == 0) max_pixels = orvane::decoders::MAX_ARRAY_PIXELS;
        }
    }
    // jxrlib prints every container tag it does not know on standard error; keep the real one
    // for our own message and send jxrlib's to /dev/null.
    const int errors = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);

    QByteArray input;
    char buffer[65536];
    ssize_t n;
    while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
        input.append(buffer, qsizetype(n));
        if (input.size() > (qsizetype(2) << 30)) {
            write_all(errors, "JPEG XR: arquivo grande demais\n");
            return 1;
        }
    }
    try {
        return write_all(STDOUT_FILENO,
                         orvane::decoders::pack_array(
                             orvane::decoders::decode_jxr_in_process(input, max_pixels)))
                   ? 0
                   : 1;
    } catch (const orvane::decoders::LoadError& e) {
        write_all(errors, e.text().toUtf8() + '\n');
        return 1;
    }
}
