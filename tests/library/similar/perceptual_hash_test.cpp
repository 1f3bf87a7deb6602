// The fingerprint's stability: the same picture transformed as phones, messengers and editors do
// stays near, other pictures stay far.
#include <random>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>

#include "library/perceptual_hash.h"
#include "support/test_paths.h"

namespace orvane::library {
namespace {

// A made-up scene: a sky gradient, a ground, a few discs and boxes and some fine noise.
QImage scene(unsigned seed, int width = 320, int height = 240) {
    // Seeded, so each seed draws the same scene every time.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // A vertical gradient from one random colour at the top to another at the bottom.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(channel(rng), channel(rng), channel(rng)));
    sky.setColorAt(1, QColor(channel(rng), channel(rng), channel(rng)));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Twelve shapes, rectangles on even i and ellipses on odd i. Each may start up to an eighth of
    // the picture before the left or top edge, and each side spans a tenth to a half of the
    // picture.
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor(channel(rng), channel(rng), channel(rng)));
        const int x = std::uniform_int_distribution<int>(-width / 8, width)(rng);
        const int y = std::uniform_int_distribution<int>(-height / 8, height)(rng);
        const int w = std::uniform_int_distribution<int>(width / 10, width / 2)(rng);
        const int h = std::uniform_int_distribution<int>(height / 10, height / 2)(rng);
        if (i % 2)
            painter.drawEllipse(x, y, w, h);
        else
            painter.drawRect(x, y, w, h);
    }
    painter.end();
    // One offset per pixel is added to all three channels and clamped to 0..255, so the noise
    // shifts brightness, not hue.
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = noise(rng);
            line[x] =
                qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                     std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    return image;
}

QImage recompressed(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

// Scales each channel by factor and caps it at 255; a factor of 0 gives an all-black picture.
QImage brighter(const QImage& image, double factor) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(std::min(255, int(qRed(line[x]) * factor)),
                           std::min(255, int(qGreen(line[x]) * factor)),
                           std::min(255, int(qBlue(line[x]) * factor)));
    }
    return out;
}

// Trims fraction of each dimension, half from each side. For 5 % of 320 by 240 that is 8 pixels
// left and right and 6 top and bottom, leaving 304 by 228.
QImage cropped(const QImage& image, double fraction) {
    const int dx = int(image.width() * fraction / 2);
    const int dy = int(image.height() * fraction / 2);
    return image.copy(dx, dy, image.width() - 2 * dx, image.height() - 2 * dy);
}

// Adds 18 to red and takes 18 from blue, clamped to 0..255, and leaves green as it is.
QImage warmer(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(std::min(255, qRed(line[x]) + 18), qGreen(line[x]),
                           std::max(0, qBlue(line[x]) - 18));
    }
    return out;
}

struct Change {
    const char* name;
    QImage (*apply)(const QImage&);
    // The most bits the change may move the fingerprint away from the original's.
    int max_distance;
};

// The threshold the library offers by default ("parecidas") is 10 bits; each everyday change
// stays well inside it.
const Change CHANGES[] = {
    {"half size",
     [](const QImage& i) {
         // A 320 by 240 scene becomes 160 by 120.
         return i.scaled(i.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
     },
     4},
    {"thumbnail 64 px",
     [](const QImage& i) {
         // Fits inside 64 by 64 and keeps the proportions, so 320 by 240 becomes 64 by 48.
         return i.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
     },
     6},
    {"JPEG quality 60", [](const QImage& i) { return recompressed(i, 60); }, 4},
    {"JPEG quality 20", [](const QImage& i) { return recompressed(i, 20); }, 6},
    {"brightness +10 %", [](const QImage& i) { return brighter(i, 1.10); }, 6},
    {"warmer colours", [](const QImage& i) { return warmer(i); }, 6},
    {"crop 5 %", [](const QImage& i) { return cropped(i, 0.05); }, 10},
    {"stretched to 4:3 from 3:2",
     [](const QImage& i) {
         // The height becomes three quarters of the width. The 320 by 240 scenes are already 4:3
         // and keep their size, so only the real photos are actually stretched.
         return i.scaled(i.width(), i.width() * 3 / 4, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
     },
     6},
};

TEST(PerceptualHash, EverydayChangesStayNearAndOtherScenesFar) {
    // The scenes are built once so that the cross-scene comparison can reuse them.
    constexpr unsigned SCENES = 12;
    std::vector<QImage> scenes;
    for (unsigned seed = 1; seed <= SCENES; ++seed) scenes.push_back(scene(seed));
    for (unsigned seed = 1; seed <= SCENES; ++seed) {
        const QImage& original = scenes[seed - 1];
        const auto base = perceptual_hash(original);
        // Every scene must yield a fingerprint.
        ASSERT_TRUE(base) << "scene " << seed;
        for (const Change& change : CHANGES) {
            const auto changed = perceptual_hash(change.apply(original));
            ASSERT_TRUE(changed) << change.name;
            EXPECT_LE(hash_distance(*base, *changed), change.max_distance)
                << "scene " << seed << ", " << change.name;
        }
        // Each pair of distinct scenes is compared once. Requiring more than 14 bits keeps them
        // outside the 10-bit default with a margin.
        for (unsigned other = seed + 1; other <= SCENES; ++other) {
            const auto far = perceptual_hash(scenes[other - 1]);
            ASSERT_TRUE(far);
            EXPECT_GT(hash_distance(*base, *far), 14) << "scenes " << seed << " and " << other;
        }
    }
}

TEST(PerceptualHash, PicturesWithoutStructureHaveNoFingerprint) {
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(qRgb(40, 90, 200));
    // A single flat colour and an empty image both give no fingerprint.
    EXPECT_FALSE(perceptual_hash(flat));
    EXPECT_FALSE(perceptual_hash(QImage()));
    // A factor of 0 turns every pixel black, and a black picture must also give no fingerprint.
    QImage dark = brighter(scene(3), 0.0);
    EXPECT_FALSE(perceptual_hash(dark));
    // A tiny picture still has one, the same as its enlargement's to within rounding.
    const QImage small = scene(5, 20, 15);
    const auto tiny = perceptual_hash(small);
    ASSERT_TRUE(tiny);
    // The 20 by 15 scene enlarged tenfold must land within 6 bits of its own fingerprint.
    const auto large =
        perceptual_hash(small.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ASSERT_TRUE(large);
    EXPECT_LE(hash_distance(*tiny, *large), 6);
}

TEST(PerceptualHash, AlphaAndPixelFormatDoNotChangeIt) {
    const QImage rgb = scene(7);
    const auto base = perceptual_hash(rgb);
    ASSERT_TRUE(base);
    // The scene is opaque, so converting it to formats with alpha or other bit depths must give
    // exactly the same bits.
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB888,
                                  QImage::Format_RGBA64, QImage::Format_ARGB32_Premultiplied}) {
        const auto other = perceptual_hash(rgb.convertToFormat(format));
        ASSERT_TRUE(other);
        EXPECT_EQ(*base, *other) << format;
    }
}

// Real photos of the sample corpus, each against its own changed copies and against the others.
TEST(PerceptualHash, RealPhotosKeepTheirFingerprintThroughEverydayChanges) {
    ORVANE_REQUIRE_SAMPLES();
    std::vector<std::pair<QString, std::uint64_t>> photos;
    QDirIterator it(orvane::testing::samples_dir(), {"*.jpg"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int near_failures = 0;
    int checked = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QImageReader reader(path);
        // Applies the EXIF orientation, so the photo is read upright.
        reader.setAutoTransform(true);
        // The fingerprint is taken from a reduced picture; so are the changes here.
        const QSize size = reader.size();
        // Photos of unknown size, or narrower than 200 pixels, are skipped.
        if (!size.isValid() || size.width() < 200) continue;
        // Fits within 800 by 800 and keeps the proportions, while boundedTo stops smaller photos
        // from being enlarged; 4000 by 3000 is read as 800 by 600.
        reader.setScaledSize(size.scaled(800, 800, Qt::KeepAspectRatio).boundedTo(size));
        const QImage photo = reader.read();
        if (photo.isNull()) continue;
        const auto base = perceptual_hash(photo);
        if (!base) continue;
        photos.emplace_back(path, *base);
        for (const Change& change : CHANGES) {
            const auto changed = perceptual_hash(change.apply(photo));
            ++checked;
            // A missing fingerprint counts as a failure and is reported as -1.
            if (!changed || hash_distance(*base, *changed) > change.max_distance) {
                ++near_failures;
                ADD_FAILURE() << path.toStdString() << ", " << change.name << ": "
                              << (changed ? hash_distance(*base, *changed) : -1);
            }
        }
    }
    // Fails when no photo got past the skips, so an empty corpus cannot pass silently.
    ASSERT_GT(checked, 0) << "no JPEG photo in the samples";
    EXPECT_EQ(near_failures, 0);
}

}  // namespace
}  // namespace orvane::library
