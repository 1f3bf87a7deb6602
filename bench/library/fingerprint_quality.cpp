// How well fingerprints tell the same photo from other photos, on the real photos of the shared
// sample folders: each photo against its own changed copies (recall) and against every photo of
// another subject (false matches), for our DCT fingerprint beside the two common simpler ones, an
// average hash and a difference hash, at the library's default distance and around it. SHOW=1 in
// the environment lists the pairs of different subjects found within 10 bits.
#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>

#include <cmath>
#include <functional>

#include "bench_support.h"
#include "library/perceptual_hash.h"

namespace {

using namespace orvane;
using Hash = std::function<std::optional<std::uint64_t>(const QImage&)>;

QImage grey(const QImage& image, int width, int height) {
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

// Each of 8 x 8 grey cells against their mean.
std::optional<std::uint64_t> average_hash(const QImage& image) {
    const QImage g = grey(image, 8, 8);
    int sum = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sum += g.constScanLine(y)[x];
    std::uint64_t hash = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.constScanLine(y)[x] * 64 > sum) hash |= std::uint64_t{1} << (y * 8 + x);
    return hash;
}

// Each of 9 x 8 grey cells against its right neighbour.
std::optional<std::uint64_t> difference_hash(const QImage& image) {
    const QImage g = grey(image, 9, 8);
    std::uint64_t hash = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.constScanLine(y)[x] > g.constScanLine(y)[x + 1])
                hash |= std::uint64_t{1} << (y * 8 + x);
    return hash;
}

QImage recompressed(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

QImage brighter(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(std::min(255, qRed(line[x]) * 11 / 10),
                           std::min(255, qGreen(line[x]) * 11 / 10),
                           std::min(255, qBlue(line[x]) * 11 / 10));
    }
    return out;
}

// Besides those, the ground truth of "another subject", independent of any fingerprint: two files
// show the same picture when their proportions agree within 5 % and their 64 x 64 grey versions
// differ by less than 12 levels on average (the same photo under another name, orientation or
// colour model).
bool same_picture(const QImage& a, const QImage& b) {
    const double ra = double(a.width()) / a.height();
    const double rb = double(b.width()) / b.height();
    if (std::abs(ra / rb - 1) > 0.05) return false;
    const QImage ga = grey(a, 64, 64);
    const QImage gb = grey(b, 64, 64);
    long sum = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            sum += std::abs(ga.constScanLine(y)[x] - gb.constScanLine(y)[x]);
    return sum < 12L * 64 * 64;
}

// The orientation test sets are one waterfall photo (landscape and portrait crops, numbered) and
// one portrait, each under many names: a pair inside one of them is the same subject.
QString family(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!path.contains(QStringLiteral("/jpg-orient/"))) return {};
    if (name.startsWith(QStringLiteral("hopper"))) return QStringLiteral("hopper");
    return QStringLiteral("waterfall");
}

struct Change {
    const char* name;
    std::function<QImage(const QImage&)> apply;
};

}  // namespace

int main() {
    const QString shared = QStringLiteral(ORVANE_SHARED_DIR);
    struct Photo {
        QImage image;
        QString path;
        QString family;
    };
    std::vector<Photo> photos;
    for (const char* folder : {"samples", "corpus/real"}) {
        QDirIterator it(shared + "/" + folder, {"*.jpg", "*.jpeg", "*.png"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (!size.isValid() || std::min(size.width(), size.height()) < 64) continue;
            reader.setScaledSize(size.scaled(800, 800, Qt::KeepAspectRatio).boundedTo(size));
            const QImage image = reader.read();
            if (image.isNull() || !library::perceptual_hash(image)) continue;
            photos.push_back({image.convertToFormat(QImage::Format_RGB32), path, family(path)});
        }
    }
    if (photos.size() < 10) {
        std::printf("fewer than 10 photos under %s: skipped\n", qPrintable(shared));
        return 0;
    }
    const std::vector<Change> changes = {
        {"resize 50 %",
         [](const QImage& i) {
             return i.scaled(i.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
         }},
        {"JPEG quality 60", [](const QImage& i) { return recompressed(i, 60); }},
        {"crop 5 %",
         [](const QImage& i) {
             return i.copy(i.width() / 40, i.height() / 40, i.width() * 19 / 20,
                           i.height() * 19 / 20);
         }},
        {"brightness +10 %", brighter},
    };
    const std::vector<std::pair<const char*, Hash>> kinds = {
        {"DCT 8x8 (ours)", library::perceptual_hash},
        {"average 8x8", average_hash},
        {"difference 9x8", difference_hash},
    };
    std::printf(
        "%zu photos; recall = changed copies within the distance, false = pairs of "
        "different subjects within it\n",
        photos.size());
    for (const auto& [kind, hash] : kinds) {
        std::vector<std::uint64_t> base;
        for (const Photo& p : photos) base.push_back(hash(p.image).value_or(0));
        std::vector<std::vector<int>> change_distance(changes.size());
        for (std::size_t c = 0; c < changes.size(); ++c)
            for (std::size_t i = 0; i < photos.size(); ++i) {
                const auto h = hash(changes[c].apply(photos[i].image));
                change_distance[c].push_back(h ? library::hash_distance(base[i], *h) : 64);
            }
        std::vector<int> other;
        for (std::size_t i = 0; i < photos.size(); ++i)
            for (std::size_t j = i + 1; j < photos.size(); ++j)
                if (photos[i].family.isEmpty() || photos[i].family != photos[j].family) {
                    if (same_picture(photos[i].image, photos[j].image)) continue;
                    other.push_back(library::hash_distance(base[i], base[j]));
                    if (getenv("SHOW") && other.back() <= 10)
                        std::printf("%d %s %s\n", other.back(), qPrintable(photos[i].path),
                                    qPrintable(photos[j].path));
                }
        for (int distance : {6, 8, 10, 12}) {
            QString line = QString("%1 at %2:").arg(kind, -16).arg(distance, 2);
            for (std::size_t c = 0; c < changes.size(); ++c) {
                const auto near =
                    std::count_if(change_distance[c].begin(), change_distance[c].end(),
                                  [&](int d) { return d <= distance; });
                line += QString("  %1 %2 %")
                            .arg(changes[c].name)
                            .arg(100.0 * near / photos.size(), 0, 'f', 1);
            }
            const auto falses =
                std::count_if(other.begin(), other.end(), [&](int d) { return d <= distance; });
            line += QString("  | false %1 % (%2 of %3)")
                        .arg(100.0 * falses / other.size(), 0, 'f', 2)
                        .arg(falses)
                        .arg(other.size());
            std::printf("%s\n", qPrintable(line));
        }
    }
    return 0;
}
