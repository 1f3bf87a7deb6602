// Resizes a 6000 x 4000 JPEG (24 MP) to 1920 pixels on its long side and saves it, and prints the
// time beside `vips thumbnail` + save and ImageMagick's `convert -resize` on the same file (whole
// processes), as ratios. Usage: bench_resize_save [runs]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QProcess>

#include "editing/edit_bench.h"
#include "writers/in_place_edit.h"

using namespace orvane;

namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const EditBench bench(argc, argv);
    if (!bench.ok) return 1;
    const int runs = bench.runs;
    const QString& target = bench.target;
    const QString out = bench.dir.filePath(QStringLiteral("out.jpg"));

    const double ours = bench.median_on_copy(
        [&] { viewer::save_resized(target, QSize(1920, 1280), 0, false, false); });
    bool vips_ok = true, magick_ok = true;
    const double vips = bench.median_on_copy([&] {
        vips_ok = run("vips", {"thumbnail", target, out + "[Q=90]", "1920"}) && vips_ok;
    });
    const double magick = bench.median_on_copy([&] {
        magick_ok =
            run("convert", {target, "-resize", "1920x1920", "-quality", "90", out}) && magick_ok;
    });
    std::printf("resize of a 6000x4000 JPEG to 1920x1280 and save, median of %d runs\n", runs);
    std::printf("%-36s %9.1f ms\n", "ours (save_resized, in place)", ours);
    std::printf("%-36s %9.1f ms   ratio %.2f x   target at most 1.2 x: %s%s\n",
                "vips thumbnail + save", vips, ours / vips,
                vips_ok && ours / vips <= 1.2 ? "MET" : "NOT MET", vips_ok ? "" : " (vips failed)");
    std::printf("%-36s %9.1f ms   ratio %.2f x   (reported)%s\n", "convert -resize", magick,
                ours / magick, magick_ok ? "" : " (convert failed)");
    return 0;
}
