#include "decoders/metadata/embedded_thumbnail.h"

#include <cmath>
#include <memory>

#include <turbojpeg.h>
#include <QFile>
#include <QTransform>
#include <exiv2/exiv2.hpp>

#include "decoders/metadata/exif_reader.h"
#include "decoders/metadata/jpeg_exif_head.h"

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

struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The thumbnail's pixels. A colour JPEG goes straight through TurboJPEG, which gives the pixels
// Qt's reader gives (the same library, the same accurate DCT and smooth upsampling) without the
// reader's set-up; grey and CMYK thumbnails, and any that TurboJPEG warns about, go through Qt.
QImage thumbnail_pixels(const QByteArray& bytes) {
    const std::unique_ptr<void, TurboJpegFree> tj(tjInitDecompress());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tj &&
        tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) ==
            0 &&
        (colorspace == TJCS_YCbCr || colorspace == TJCS_RGB) && width > 0 && height > 0) {
        QImage image(width, height, QImage::Format_RGB32);
        // Format_RGB32 is B, G, R, 0xFF in memory on little-endian machines, 0xFF, R, G, B
        // otherwise; TurboJPEG fills the fourth byte of the alpha formats with 0xFF.
        const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
        if (!image.isNull() && tjDecompress2(tj.get(), data, size, image.bits(), width,
                                             static_cast<int>(image.bytesPerLine()), height, format,
                                             TJFLAG_STOPONWARNING) == 0)
            return image;
    }
    return QImage::fromData(bytes, "JPEG");
}

// The thumbnail as it is used: bars cut off, turned, and only when its proportions are the
// picture's (`picture` as stored, before the turn).
QImage usable(QImage image, long orientation, QSize picture) {
    if (image.isNull() || picture.isEmpty()) return {};
    image = oriented(without_bars(image), orientation);
    if (orientation >= 5 && orientation <= 8) picture.transpose();
    const double ours = static_cast<double>(image.width()) / image.height();
    const double theirs = static_cast<double>(picture.width()) / picture.height();
    if (std::abs(ours / theirs - 1.0) > 0.03) return {};
    return image;
}

}  // namespace

QImage embedded_thumbnail(const QString& path) {
    // A JPEG's head is read directly: cheaper than a metadata library's full parse.
    if (const std::optional<JpegExifHead> head = read_jpeg_exif_head(path)) {
        if (head->thumbnail.isEmpty()) return {};
        return usable(thumbnail_pixels(head->thumbnail), head->orientation, head->picture);
    }
    return exiv2_embedded_thumbnail(path);
}

QImage exiv2_embedded_thumbnail(const QString& path) {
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
        long orientation = 1;
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) orientation = it->toLong();
        return usable(QImage::fromData(data.pData_, static_cast<int>(data.size_), "JPEG"),
                      orientation, QSize(file->pixelWidth(), file->pixelHeight()));
    } catch (...) {
        return {};
    }
}

}  // namespace orvane::decoders
