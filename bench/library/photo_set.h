#pragma once

// Real photos of the shared sample folders and the everyday changes made to them, for the
// similar-photo benchmarks; what tells two of them apart as different subjects.

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <functional>
#include <vector>

#include "library/perceptual_hash.h"

namespace orvane::bench {

inline QImage grey(const QImage& image, int width, int height) {
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

inline QImage recompressed(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

inline QImage brighter(const QImage& image) {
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
inline bool same_picture(const QImage& a, const QImage& b) {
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
inline QString family(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!path.contains(QStringLiteral("/jpg-orient/"))) return {};
    if (name.startsWith(QStringLiteral("hopper"))) return QStringLiteral("hopper");
    return QStringLiteral("waterfall");
}

struct Change {
    const char* name;
    std::function<QImage(const QImage&)> apply;
};

inline std::vector<Change> everyday_changes() {
    return {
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
}

struct Photo {
    QImage image;
    QString path;
    QString family;
};

// Every JPEG and PNG photo of the samples and the real-world corpus with at least 64 pixels on
// each side and some structure, reduced to at most 800 pixels, turned as it is shown.
inline std::vector<Photo> real_photos(const QString& shared) {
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
    return photos;
}

// Whether two photos are of different subjects.
inline bool different_subjects(const Photo& a, const Photo& b) {
    return (a.family.isEmpty() || a.family != b.family) && !same_picture(a.image, b.image);
}

}  // namespace orvane::bench
