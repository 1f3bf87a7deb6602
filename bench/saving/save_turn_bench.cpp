// Saves a quarter turn into a 6000 x 4000 JPEG (24 MP) in place and prints the time of the
// lossless route beside `jpegtran -rotate 90 -copy all` on the same file (whole process) and
// beside the re-encode route, as ratios. Usage: bench_save_turn [runs]
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "support/median_time.h"
#include "support/test_photo.h"
#include "writers/in_place_save.h"

using namespace orvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    decoders::initialize_codec_library();
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    // Photo-like content, 4:2:0 (both sides on the block grid).
    if (!write_test_photo(jpeg, 6000, 4000, true)) return 1;

    int lossless_routes = 0;
    const double lossless = median_ms(runs, [&] {
        if (viewer::save_turned(jpeg, 90, false, false) == viewer::SaveRoute::Lossless)
            ++lossless_routes;
    });
    const QString out = dir.filePath(QStringLiteral("jpegtran.jpg"));
    bool jpegtran_ok = true;
    const double jpegtran = median_ms(runs, [&] {
        QProcess process;
        process.start(QStringLiteral("jpegtran"),
                      {"-rotate", "90", "-copy", "all", "-outfile", out, jpeg});
        jpegtran_ok = process.waitForFinished(120000) && process.exitCode() == 0 && jpegtran_ok;
    });
    const double reencode =
        median_ms(runs, [&] { viewer::save_turned(jpeg, 90, false, false, false); });

    std::printf("save in place of a 6000x4000 JPEG turned 90 degrees, median of %d runs\n", runs);
    std::printf("%-34s %9.1f ms   (%d of %d runs lossless)\n", "lossless route (save_turned)",
                lossless, lossless_routes, runs);
    std::printf("%-34s %9.1f ms   ratio %.2f x%s\n", "jpegtran -rotate 90 -copy all", jpegtran,
                lossless / jpegtran, jpegtran_ok ? "" : "   (jpegtran failed)");
    std::printf("%-34s %9.1f ms   ratio %.2f x\n", "re-encode route", reencode,
                lossless / reencode);
    std::printf("target: lossless route at most 1.2 x jpegtran\n");
    return 0;
}
