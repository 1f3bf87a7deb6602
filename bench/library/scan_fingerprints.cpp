// What the similar-photo fingerprints add to a first scan: the scan with them against the same
// scan less the time of the fingerprint step (each the best of a few runs), on two trees: 10,000
// small JPEGs without an EXIF thumbnail (each fingerprint from a reduced decode), and 400
// camera-sized JPEGs (4000 x 3000) that carry one, as cameras and phones write them; and on the
// latter the EXIF thumbnail's read from the JPEG's head against the same read through Exiv2.
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench_support.h"
#include "decoders/metadata/embedded_thumbnail.h"
#include "library/fingerprint_pass.h"
#include "library/library.h"

namespace {

using namespace orvane;

// Runs of each timing; the best is kept, the figure least disturbed by other work on the machine.
constexpr int RUNS = 3;

// The scan's whole time, and the fingerprint step's time alone on the same files.
void measure(const char* figure, const QString& tree, const QString& data, int files) {
    double with = 1e300;
    double step = 1e300;
    for (int run = 0; run < RUNS; ++run) {
        const QString name = QString("%1/com%2.sqlite3").arg(data).arg(run);
        library::Library library(name);
        with = std::min(with, bench::seconds_of([&] { library.scan({tree}); }));
        library::Connection db = library.connect();
        db.execute("DELETE FROM image_hash; DELETE FROM image_hash_state");
        step = std::min(step, bench::seconds_of([&] { library::FingerprintPass(db, {}).run(); }));
    }
    const double without = with - step;
    const double ratio = with / without;
    bench::line(
        figure, QString("%1 s (%2 files/s)").arg(with, 0, 'f', 2).arg(files / with, 0, 'f', 0),
        QString("without fingerprints %1 s (x%2)").arg(without, 0, 'f', 2).arg(ratio, 0, 'f', 2),
        "<= 1.3 x", ratio <= 1.3);
}

// The EXIF thumbnail read from the JPEG's head against the same read through Exiv2, one thread.
void thumbnail_reads(const QString& tree, int files) {
    QStringList paths;
    QDirIterator it(tree, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    const auto each = [&](QImage (*read)(const QString&)) {
        return bench::best_of(RUNS,
                              [&] {
                                  for (const QString& path : paths)
                                      if (read(path).isNull()) std::exit(3);  // every file has one
                              }) /
               files * 1000;
    };
    const double head = each(&decoders::embedded_thumbnail);
    const double exiv2 = each(&decoders::exiv2_embedded_thumbnail);
    bench::line("EXIF thumbnail of a 4000x3000 JPEG",
                QString("%1 ms/file from the head").arg(head, 0, 'f', 3),
                QString("through Exiv2 %1 ms/file (x%2)")
                    .arg(exiv2, 0, 'f', 3)
                    .arg(head / exiv2, 0, 'f', 2),
                "< 1 x", head < exiv2);
}

// A camera-sized photo with a 160 x 120 thumbnail in its EXIF block (added by exiftool).
bool camera_photo(const QString& path) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(200, 60, 40));
    painter.drawEllipse(800, 900, 1400, 1100);
    painter.end();
    const QString thumb = path + ".thumb.jpg";
    if (!image.save(path, "JPEG", 90) || !image.scaled(160, 120).save(thumb, "JPEG", 85))
        return false;
    const int status = std::system(qPrintable(
        QString("exiftool -q -overwrite_original '-ThumbnailImage<=%1' -Make=Orvane '%2'")
            .arg(thumb, path)));
    QFile::remove(thumb);
    return status == 0;
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QString small = dir.filePath("pequenas");
    bench::make_tree(small, 10000, 250, bench::read_all(LIBRARY_BENCH_FIXTURE));
    measure("first scan + fingerprints, 10,000 small JPEGs", small, dir.path(), 10000);

    const QString model = dir.filePath("modelo.jpg");
    if (!camera_photo(model)) {
        std::printf("camera-sized tree skipped: exiftool could not add the thumbnail\n");
        return 0;
    }
    const QString camera = dir.filePath("camera");
    bench::make_tree(camera, 400, 100, bench::read_all(model));
    QDir(dir.path()).mkpath("c");
    measure("first scan + fingerprints, 400 4000x3000 JPEGs", camera, dir.filePath("c"), 400);
    thumbnail_reads(camera, 400);
    return 0;
}
