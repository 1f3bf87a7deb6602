// Decodes a 6000 x 4000 JPEG to the display image and prints its time beside djpeg (libjpeg-turbo)
// and `vips copy` on the same file, as ratios. Usage: bench_decode_jpeg [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "support/median_time.h"
#include "support/test_photo.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

// Succeeds only on exit code 0 within 120 s. The timing lambdas below discard this result.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A missing, zero or non-numeric argument still gives at least one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    initialize_decoders();
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    // The benchmark stops with status 1 if the test photo cannot be written.
    if (!write_test_photo(jpeg, 6000, 4000, false)) return 1;

    // A failed decode is reported but still timed.
    const double ours = median_ms(runs, [&] {
        const Decoded record = decode(jpeg);
        if (!record.ok()) std::fprintf(stderr, "decode failed\n");
    });
    const QString ppm = dir.filePath(QStringLiteral("out.ppm"));
    const double djpeg = median_ms(runs, [&] {
        run(QStringLiteral("djpeg"), {"-outfile", ppm, jpeg});
    });
    const QString v = dir.filePath(QStringLiteral("out.v"));
    const double vips_copy = median_ms(runs, [&] {
        run(QStringLiteral("vips"), {"copy", jpeg, v});
    });

    std::printf("6000x4000 JPEG, median of %d runs\n", runs);
    std::printf("%-28s %9.1f ms\n", "decode() to display image", ours);
    // A value above 1 means decode() is slower: 300 ms against 250 ms prints 1.20, the edge of the
    // stated target.
    std::printf("%-28s %9.1f ms   ratio %.2f x\n", "djpeg (whole process)", djpeg, ours / djpeg);
    std::printf("%-28s %9.1f ms   ratio %.2f x\n", "vips copy (whole process)", vips_copy,
                ours / vips_copy);
    std::printf("target: decode() at most 1.2 x djpeg\n");
    return 0;
}
