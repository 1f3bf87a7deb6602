// Writes the photo-like test image as a JPEG: bench_write_photo PATH WIDTH HEIGHT.
// Used by cold_start.sh.
#include <cstdio>

#include <QGuiApplication>

#include "bench_support.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_write_photo PATH WIDTH HEIGHT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage photo = orvane::bench::photo(atoi(argv[2]), atoi(argv[3]));
    return photo.save(QString::fromLocal8Bit(argv[1]), "JPG", 90) ? 0 : 1;
}
