// Decode time of our own readers per file: the reader alone (read_own_format: file read, parse,
// frames into one libvips image) and the whole decode() with the raster loader's conversion to
// display frames. Files: the reader fixtures, plus the shared sample corpus folders of the formats
// these readers serve, when present. Anchor: a few milliseconds for a 128 x 128 still image; an
// animation scales with its frame count. Usage: bench_own_readers [runs]
#include "decoders/codec/codec_image.h"  // libvips before Qt
#include "decoders/codec/own_formats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "decoders/decode.h"

using namespace orvane::decoders;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
double time_ms(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    initialize_decoders();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QStringList folders = {QStringLiteral(ORVANE_FORMAT_FIXTURES)};
    for (const char* sub : {"blp", "fli", "flc", "ftc", "ftu", "gbr", "icns", "im", "mic", "msp",
                            "pcd", "pxr", "qoi", "xv", "avifs"}) {
        const QString dir = QStringLiteral(ORVANE_SAMPLES) + QLatin1Char('/') + QLatin1String(sub);
        if (QDir(dir).exists()) folders << dir;
    }
    std::printf("%-48s %8s %10s %10s\n", "file", "frames", "reader ms", "decode ms");
    for (const QString& folder : folders) {
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            const QString ext = fi.suffix().toLower() == QLatin1String("spider")
                                    ? QStringLiteral("spi")
                                    : fi.suffix().toLower();
            std::optional<OwnImage> probe;
            try {
                probe = read_own_format(fi.filePath(), ext);
            } catch (const std::exception&) {
            }
            if (!probe) continue;
            std::vector<double> reader, whole;
            int frames = 1;
            for (int i = 0; i < runs; ++i) {
                reader.push_back(time_ms([&] { read_own_format(fi.filePath(), ext); }));
                whole.push_back(
                    time_ms([&] { frames = int(decode(fi.filePath()).frames.size()); }));
            }
            const QString name = QDir(folder).dirName() + QLatin1Char('/') + fi.fileName();
            std::printf("%-48s %8d %10.2f %10.2f\n", name.toUtf8().constData(), frames,
                        median(reader), median(whole));
        }
    }
    return 0;
}
