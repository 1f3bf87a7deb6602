// Opens images above the pixel limit (20000 x 15000 JPEG and PNG), which decode() shows reduced by
// 2, and prints the time beside libvips' own reduction of the same file in the same process:
// vips_shrink on a sequential read (JPEG also with its DCT shrink-on-load) and vips_thumbnail to
// the same size. All three run once to warm up, then in rounds with the order rotated, so that
// the machine's load and the order weigh on each alike; each ratio is given of the medians and as
// the median of the ratios within a round. Then a 65536 x 65536 1-bit PNG of half a megabyte:
// decode() against vips_thumbnail to the same size, time and peak resident memory of each, and
// how long a cancelled decode takes to stop.
// Usage: bench_reduce_huge [runs] [jpeg] [png] [bomb] [ours]
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "support/median_time.h"
#include "support/png_chunks.h"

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

// Peak resident memory since the last reset, in MB (the kernel's high-water mark).
double peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

void reset_peak_rss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A 65536 x 65536 1-bit grey PNG of zeros, deflated row by row as it is written (about 0.5 MB).
bool write_zero_png(const QString& path, int side) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    bench_png::put_head(file, side, side, 1, 0);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<Bytef> row(std::size_t(side) / 8 + 1, 0), out(1 << 20);
    for (int y = 0; y < side; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            const std::size_t have = out.size() - z.avail_out;
            if (have)
                bench_png::put_chunk(
                    file, "IDAT", QByteArray(reinterpret_cast<char*>(out.data()), qsizetype(have)));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    bench_png::put_chunk(file, "IEND", {});
    return file.error() == QFileDevice::NoError;
}

void measure_bomb(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    reset_peak_rss();
    auto start = Clock::now();
    const Decoded record = decode(path);
    const double ours = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double ours_mb = peak_rss_mb();
    const int width = record.ok() ? record.frames.first().width() : 0;
    const int height = record.ok() ? record.frames.first().height() : 0;
    if (!record.ok()) std::fprintf(stderr, "decode failed: %s\n", qPrintable(record.error));

    reset_peak_rss();
    start = Clock::now();
    to_memory(vips::VImage::thumbnail(name.constData(), std::max(width, 1),
                                      vips::VImage::option()->set("height", std::max(height, 1))));
    const double vips_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double vips_mb = peak_rss_mb();

    // A decode abandoned one second in must stop promptly.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    DecodeOptions options;
    options.cancel = cancel;
    std::atomic<bool> finished{false};
    Clock::time_point ended;
    std::thread worker([&] {
        const Decoded abandoned = decode(path, options);
        ended = Clock::now();
        finished = true;
        if (abandoned.ok()) std::fprintf(stderr, "cancelled decode still succeeded\n");
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto cancelled_at = Clock::now();
    *cancel = true;
    worker.join();
    const double stop_ms =
        finished ? std::chrono::duration<double, std::milli>(ended - cancelled_at).count() : -1;

    std::printf("65536 x 65536 1-bit PNG (%.1f MB on disc), shown at %d x %d, one run\n",
                double(QFile(path).size()) / 1e6, width, height);
    std::printf("  %-34s %9.1f ms   %7.1f MB peak\n", "decode() to display image", ours, ours_mb);
    std::printf("  %-34s %9.1f ms   %7.1f MB peak   ratio %.2f x time, %.2f x memory\n",
                "vips_thumbnail to the same size", vips_ms, vips_mb, ours / vips_ms,
                ours_mb / vips_mb);
    std::printf("  %-34s %9.1f ms after the flag (target: promptly, under 1000 ms)\n",
                "cancelled 1 s into decode()", stop_ms);
}

struct Contender {
    const char* label;
    std::function<void()> work;
};

// Runs every contender once to warm up (page cache, first-use set-up in the libraries), then
// `runs` rounds, each contender once per round with the order rotated from round to round, so that
// load from elsewhere on the machine and the order itself weigh on all of them alike. Returns the
// wall times per contender, in milliseconds.
std::vector<std::vector<double>> interleaved(int runs, const std::vector<Contender>& contenders) {
    const size_t n = contenders.size();
    for (const Contender& contender : contenders) contender.work();
    std::vector<std::vector<double>> times(n);
    for (int round = 0; round < runs; ++round) {
        for (size_t j = 0; j < n; ++j) {
            const size_t i = (size_t(round) + j) % n;
            const auto start = Clock::now();
            contenders[i].work();
            times[i].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median over rounds of ours / anchor, each ratio taken within one round.
double round_ratio(const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / anchor[i]);
    return median(ratios);
}

void measure(const char* title, const QString& path, bool jpeg, int runs, bool ours_only) {
    const QByteArray name = QFile::encodeName(path);
    std::vector<Contender> contenders = {{"decode() to display image", [&] {
                                              const Decoded record = decode(path);
                                              if (!record.ok() ||
                                                  record.frames.first().width() != WIDTH / 2)
                                                  std::fprintf(stderr, "decode failed\n");
                                          }}};
    if (!ours_only) {
        contenders.push_back(
            {"vips_shrink (sequential)", [&] {
                 vips::VOption* options =
                     vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
                 if (jpeg) {
                     to_memory(vips::VImage::jpegload(name.constData(), options->set("shrink", 2)));
                 } else {
                     to_memory(vips::VImage::new_from_file(name.constData(), options).shrink(2, 2));
                 }
             }});
        contenders.push_back({"vips_thumbnail to 10000 x 7500", [&] {
                                  to_memory(vips::VImage::thumbnail(
                                      name.constData(), WIDTH / 2,
                                      vips::VImage::option()->set("height", HEIGHT / 2)));
                              }});
    }
    const std::vector<std::vector<double>> times = interleaved(runs, contenders);
    std::printf("%s, median of %d interleaved runs after one warm-up each\n", title, runs);
    std::printf("  %-34s %9.1f ms\n", contenders[0].label, median(times[0]));
    for (size_t i = 1; i < contenders.size(); ++i)
        std::printf("  %-34s %9.1f ms   ratio %.2f x (per round: %.2f x)\n", contenders[i].label,
                    median(times[i]), median(times[0]) / median(times[i]),
                    round_ratio(times[0], times[i]));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // A case name limits the run to that case; "ours" leaves out the anchors (for a profiler).
    const QStringList only = app.arguments().mid(2);
    const bool ours_only = only.contains(QStringLiteral("ours"));
    const auto wanted = [&](const char* name) {
        return only.isEmpty() || only == QStringList{QStringLiteral("ours")} ||
               only.contains(QLatin1String(name));
    };
    initialize_decoders();
    QTemporaryDir dir;
    for (const bool is_jpeg : {true, false}) {
        if (!wanted(is_jpeg ? "jpeg" : "png")) continue;
        const QString path =
            dir.filePath(is_jpeg ? QStringLiteral("huge.jpg") : QStringLiteral("huge.png"));
        const QByteArray name = QFile::encodeName(path);
        if (is_jpeg)
            picture().jpegsave(name.constData(), vips::VImage::option()->set("Q", 85));
        else
            picture().pngsave(name.constData(), vips::VImage::option()->set("compression", 1));
        measure(is_jpeg ? "20000 x 15000 JPEG" : "20000 x 15000 PNG", path, is_jpeg, runs,
                ours_only);
        QFile::remove(path);
    }
    if (wanted("bomb")) {
        const QString bomb = dir.filePath(QStringLiteral("zeros.png"));
        if (write_zero_png(bomb, 65536))
            measure_bomb(bomb);
        else
            std::fprintf(stderr, "could not write %s\n", qPrintable(bomb));
    }
    std::printf("target: decode() at most 1.2 x vips_shrink / vips_thumbnail\n");
    return 0;
}
