// Crops a 6000 x 4000 JPEG (24 MP) in place on its block grid and prints the time of the lossless
// route beside `jpegtran -crop WxH+X+Y -copy all` on the same file (whole process), as a ratio.
// Usage: bench_crop_lossless [runs]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QProcess>

#include "editing/edit_bench.h"
#include "writers/in_place_edit.h"

using namespace orvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const EditBench bench(argc, argv);
    if (!bench.ok) return 1;
    const int runs = bench.runs;
    const QString& target = bench.target;
    const QRect rect(480, 320, 4000, 3000);  // on the 16-pixel grid

    int lossless_routes = 0;
    const double ours = bench.median_on_copy([&] {
        if (viewer::save_cropped(target, rect, 0, false, false) == viewer::SaveRoute::Lossless)
            ++lossless_routes;
    });
    const QString out = bench.dir.filePath(QStringLiteral("jpegtran.jpg"));
    bool jpegtran_ok = true;
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(rect.x())
                             .arg(rect.y());
    const double jpegtran = bench.median_on_copy([&] {
        QProcess process;
        process.start(QStringLiteral("jpegtran"),
                      {"-crop", crop, "-copy", "all", "-outfile", out, target});
        jpegtran_ok = process.waitForFinished(120000) && process.exitCode() == 0 && jpegtran_ok;
    });
    const double ratio = ours / jpegtran;
    std::printf("crop in place of a 6000x4000 JPEG to %s, median of %d runs\n", qPrintable(crop),
                runs);
    std::printf("%-36s %9.1f ms   (%d of %d runs lossless)\n", "lossless route (save_cropped)",
                ours, lossless_routes, runs);
    std::printf("%-36s %9.1f ms%s\n", "jpegtran -crop ... -copy all", jpegtran,
                jpegtran_ok ? "" : "   (jpegtran failed)");
    std::printf("ratio %.2f x   target at most 1.2 x jpegtran: %s\n", ratio,
                jpegtran_ok && lossless_routes == runs && ratio <= 1.2 ? "MET" : "NOT MET");
    return 0;
}
