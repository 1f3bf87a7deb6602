// Decodes one file several times, one decode after another, and prints one line per answer, for the
// hostile-input test, which runs it under an address-space limit: "<runs> <path>". The number of
// libvips' worker threads comes from VIPS_CONCURRENCY.

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>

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
    return QStringLiteral("ok %1x%2 frames=%3 reduced=%4 pixels=%5")
        .arg(record.width)
        .arg(record.height)
        .arg(record.frames.size())
        .arg(record.reduced ? 1 : 0)
        .arg(QString::fromLatin1(hash.result().toHex().left(16)))
        .toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const int runs = std::atoi(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Each loader's failure is noted in the log; the test shows it when a run goes wrong.
    if (qEnvironmentVariableIsSet("HOSTILE_LOG"))
        orvane::app::set_log_file(qEnvironmentVariable("HOSTILE_LOG"));
    initialize_decoders();
    std::vector<QByteArray> answers;
    for (int i = 0; i < runs; ++i) answers.push_back(answer(decode(path)));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    for (const QByteArray& line : answers) std::printf("answer %s\n", line.constData());
    std::printf("peak %ld\n", usage.ru_maxrss / 1024);
    return 0;
}
