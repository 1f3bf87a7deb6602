#include "decoders/metadata/embedded_thumbnail.h"

#include <cmath>

#include <QFile>
#include <QTransform>
#include <exiv2/exiv2.hpp>

#include "decoders/metadata/exif_reader.h"

namespace orvane::decoders {
namespace {

// A row or column of the thumbnail that is a bar: every pixel almost black.
bool dark_line(const QImage& image, int index, bool row) {
    const int length = row ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QRgb p = row ? image.pixel(i, index) : image.pixel(index, i);
        if (qRed(p) > 24 || qGreen(p) > 24 || qBlue(p) > 24) return false;
    }
    return true;
}

// The thumbnail without the black bars some cameras put around a picture of other proportions.
QImage without_bars(const QImage& image) {
    int top = 0;
    int bottom = image.height() - 1;
    int left = 0;
    int right = image.width() - 1;
    while (top < bottom && dark_line(image, top, true)) ++top;
    while (bottom > top && dark_line(image, bottom, true)) --bottom;
    while (left < right && dark_line(image, left, false)) ++left;
    while (right > left && dark_line(image, right, false)) --right;
    // A dark picture is not all bars: keep it whole when little would be left.
    if (bottom - top < image.height() / 2 || right - left < image.width() / 2) return image;
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

// The thumbnail as the picture is shown: EXIF orientations 2 to 8.
QImage oriented(const QImage& image, long orientation) {
    const auto turned = [&](int degrees) {
        return image.transformed(QTransform().rotate(degrees));
    };
    switch (orientation) {
        case 2:
            return image.mirrored(true, false);
        case 3:
            return turned(180);
        case 4:
            return image.mirrored(false, true);
        case 5:
            return turned(90).mirrored(true, false);  // transpose
        case 6:
            return turned(90);
        case 7:
            return turned(90).mirrored(false, true);  // transverse
        case 8:
            return turned(270);
        default:
            return image;
    }
}

}  // namespace

QImage embedded_thumbnail(const QString& path) {
    initialize_exiv2();
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!file.get()) return {};
        file->readMetadata();
        const Exiv2::ExifData& exif = file->exifData();
        if (exif.empty()) return {};
        Exiv2::ExifThumbC thumb(exif);
        const Exiv2::DataBuf data = thumb.copy();
        if (data.size_ <= 0 || std::string(thumb.mimeType()) != "image/jpeg") return {};
        QImage image = QImage::fromData(data.pData_, static_cast<int>(data.size_), "JPEG");
        if (image.isNull()) return {};
        QSize picture(file->pixelWidth(), file->pixelHeight());
        if (picture.isEmpty()) return {};
        image = without_bars(image);
        long orientation = 1;
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) orientation = it->toLong();
        image = oriented(image, orientation);
        if (orientation >= 5 && orientation <= 8) picture.transpose();
        const double ours = static_cast<double>(image.width()) / image.height();
        const double theirs = static_cast<double>(picture.width()) / picture.height();
        if (std::abs(ours / theirs - 1.0) > 0.03) return {};
        return image;
    } catch (...) {
        return {};
    }
}

}  // namespace orvane::decoders
