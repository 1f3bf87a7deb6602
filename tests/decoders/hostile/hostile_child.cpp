// Decodes one file several times and prints one line per answer, for the hostile-input test, which
// runs it under an address-space limit: "<runs> <threads> <path> [other paths]". With several
// threads each decodes the file `runs` times at once with the others, as the viewer's decode pool
// does; the other files are decoded between those decodes, so that their failures and successes
// run alongside. The number of libvips' workers asked for comes from VIPS_CONCURRENCY.

#include <sys/resource.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include "base/log.h"
#include "decoders/decode.h"

using namespace orvane::decoders;

namespace {

QByteArray answer(const Decoded& record) {
    if (!record.ok()) return "error";
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QImage& frame : record.frames) {
        for (int y = 0; y < frame.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(frame.constScanLine(y)),
                                        frame.bytesPerLine()));
    }
    return QStringLiteral("ok %1x%2 frames=%3 reduced=%4 pixels=%5 format=%6")
        .arg(record.width)
        .arg(record.height)
        .arg(record.frames.size())
        .arg(record.reduced ? 1 : 0)
        .arg(QString::fromLatin1(hash.result().toHex().left(16)), record.format_name)
        .toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const int runs = std::atoi(argv[1]);
    const int threads = std::atoi(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    QStringList others;
    for (int i = 4; i < argc; ++i) others << QString::fromLocal8Bit(argv[i]);
    // Each loader's failure is noted in the log; the test shows it when a run goes wrong.
    if (qEnvironmentVariableIsSet("HOSTILE_LOG"))
        orvane::app::set_log_file(qEnvironmentVariable("HOSTILE_LOG"));
    initialize_decoders();
    std::mutex lock;
    std::vector<QByteArray> answers;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < runs; ++i) {
                const QByteArray line = answer(decode(path));
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    answers.push_back(line);
                }
                if (!others.isEmpty()) decode(others[(t + i) % others.size()]);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    for (const QByteArray& line : answers) std::printf("answer %s\n", line.constData());
    std::printf("peak %ld\n", usage.ru_maxrss / 1024);
    return 0;
}
