// Opens images above the pixel limit (20000 x 15000 JPEG and PNG), which decode() shows reduced by
// 2, and prints the time beside libvips' own reduction of the same file in the same process:
// vips_shrink on a sequential read (JPEG also with its DCT shrink-on-load) and vips_thumbnail to
// the same size. Usage: bench_reduce_huge [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "support/median_time.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int WIDTH = 20000;
constexpr int HEIGHT = 15000;

// The result in memory, as decode() leaves it.
void to_memory(const vips::VImage& image) {
    size_t size = 0;
    g_free(image.write_to_memory(&size));
}

vips::VImage picture() {
    vips::VImage x = vips::VImage::xyz(WIDTH, HEIGHT);
    return vips::VImage::bandjoin({x.extract_band(0) / 80, x.extract_band(1) / 60,
                                   (x.extract_band(0) + x.extract_band(1)) / 140})
        .cast(VIPS_FORMAT_UCHAR);
}

void measure(const char* title, const QString& path, bool jpeg, int runs) {
    const QByteArray name = QFile::encodeName(path);
    const double ours = median_ms(runs, [&] {
        const Decoded record = decode(path);
        if (!record.ok() || record.frames.first().width() != WIDTH / 2)
            std::fprintf(stderr, "decode failed\n");
    });
    const double shrink = median_ms(runs, [&] {
        vips::VOption* options = vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
        if (jpeg) {
            to_memory(vips::VImage::jpegload(name.constData(), options->set("shrink", 2)));
        } else {
            to_memory(vips::VImage::new_from_file(name.constData(), options).shrink(2, 2));
        }
    });
    const double thumbnail = median_ms(runs, [&] {
        to_memory(vips::VImage::thumbnail(name.constData(), WIDTH / 2,
                                          vips::VImage::option()->set("height", HEIGHT / 2)));
    });
    std::printf("%s, median of %d runs\n", title, runs);
    std::printf("  %-34s %9.1f ms\n", "decode() to display image", ours);
    std::printf("  %-34s %9.1f ms   ratio %.2f x\n", "vips_shrink (sequential)", shrink,
                ours / shrink);
    std::printf("  %-34s %9.1f ms   ratio %.2f x\n", "vips_thumbnail to 10000 x 7500", thumbnail,
                ours / thumbnail);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    initialize_decoders();
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("huge.jpg"));
    const QString png = dir.filePath(QStringLiteral("huge.png"));
    picture().jpegsave(QFile::encodeName(jpeg).constData(), vips::VImage::option()->set("Q", 85));
    picture().pngsave(QFile::encodeName(png).constData(),
                      vips::VImage::option()->set("compression", 1));
    measure("20000 x 15000 JPEG", jpeg, true, runs);
    measure("20000 x 15000 PNG", png, false, runs);
    std::printf("target: decode() at most 1.2 x vips_shrink / vips_thumbnail\n");
    return 0;
}
