// The histogram of a 6000 x 4000 (24 MP) display image as the viewer computes it, beside the same
// histogram over every pixel, and against the 20 ms target. Usage: bench_histogram [runs]
#include <cstdio>
#include <cstdlib>
#include <random>

#include <QImage>

#include "support/median_time.h"
#include "writers/histogram.h"

using namespace orvane::viewer;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    // Photo-like content: gradients with noise, as a decoded photo on the canvas.
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = noise(random);
            line[x] = qRgb(std::clamp(x / 24 + n, 0, 255), std::clamp(y / 16 + n, 0, 255),
                           std::clamp((x + y) / 40 + n, 0, 255));
        }
    }
    std::uint64_t counted = 0;
    const double shown = median_ms(runs, [&] { counted = compute_histogram(image).pixels; });
    const double every =
        median_ms(runs, [&] { compute_histogram(image, qint64(image.width()) * image.height()); });
    std::printf("histogram of a 6000x4000 image, median of %d runs\n", runs);
    std::printf("%-36s %9.2f ms   (%llu pixels read)\n", "as the viewer computes it", shown,
                static_cast<unsigned long long>(counted));
    std::printf("%-36s %9.2f ms   ratio %.2f x\n", "every pixel", every, shown / every);
    std::printf("target at most 20 ms: %.2f ms, %s\n", shown, shown <= 20.0 ? "MET" : "NOT MET");
    return 0;
}
