/*
 * Makes a fast first picture of a JPEG with TurboJPEG alone: decode_reduced_jpeg reads the header,
 * picks the smallest eighths scale covering the fitted size and decodes into an RGB32 image, then
 * fit_reduced_jpeg turns it by its EXIF orientation, scales it smoothly and converts it to sRGB.
 * Any failing step yields a null image instead of an exception.
 */
#include "viewer/loading/quick_jpeg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <lcms2.h>
#include <turbojpeg.h>

#include <QFile>

#include "base/regular_file.h"
#include <QTransform>

#include "decoders/color/icc_profile.h"
#include "writers/jpeg_turn.h"

namespace orvane::viewer {

namespace {

// Lets a unique_ptr free the transform on every return.
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// Into sRGB in place, with the intent the full decode uses; false when the profile cannot serve.
bool to_srgb(QImage& image, const QByteArray& icc) {
    const decoders::IccProfile input(icc);
    if (!input || cmsGetColorSpace(input.get()) != cmsSigRgbData) return false;
    const cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!srgb) return false;
    const std::unique_ptr<void, TransformDeleter> transform(cmsCreateTransform(
        input.get(), TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    cmsCloseProfile(srgb);
    if (!transform) return false;
    // Each scan line is transformed in place; cmsFLAGS_COPY_ALPHA copies the fourth byte
    // unchanged.
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        cmsDoTransform(transform.get(), line, line, cmsUInt32Number(image.width()));
    }
    return true;
}

// EXIF orientation 2..8 applied to the pixels.
QImage upright(const QImage& image, int orientation) {
    // Orientations 5 to 8 swap the sides, so they start from a quarter turn and each case adds its
    // mirroring; 2 to 4 only mirror, and 6 is the quarter turn alone.
    const bool quarter = orientation >= 5;
    QImage turned = quarter ? image.transformed(QTransform().rotate(90)) : image;
    switch (orientation) {
        case 2:
        case 5:
            return turned.mirrored(true, false);
        case 3:
            return turned.mirrored(true, true);
        case 4:
        case 7:
            return turned.mirrored(false, true);
        case 8:
            return turned.mirrored(true, true);
        default:
            return turned;
    }
}

// The picture's size fitted into box, never enlarged.
QSize fitted_size(QSize full, QSize box) {
    // 4000×3000 into an 800×800 box gives 800×600; a 10000×1 strip into 100×100 scales to 100×0,
    // which expandedTo lifts to 100×1.
    if (full.width() <= box.width() && full.height() <= box.height()) return full;
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

int jpeg_eighths_for(QSize stored, QSize target) {
    // Tries scales from the smallest up. Stored 4000×3000, target 800×600: one eighth gives
    // 500×375, too small; two give 1000×750, so 2 is returned.
    for (int eighths = 1; eighths < 8; ++eighths) {
        const int w = (stored.width() * eighths + 7) / 8;  // TurboJPEG rounds scaled sides up
        const int h = (stored.height() * eighths + 7) / 8;
        if (w >= target.width() && h >= target.height()) return eighths;
    }
    return 8;
}

ReducedJpeg decode_reduced_jpeg(const QString& path, QSize cover) {
    ReducedJpeg out;
    if (cover.isEmpty()) return out;
    QFile file;
    if (!app::open_regular_file(path, file)) return out;
    // Any other file is left unread past its first bytes, whatever its size.
    const QByteArray start = file.peek(2);
    // The first two bytes must be the JPEG start-of-image marker.
    if (start.size() < 2 || uchar(start[0]) != 0xFF || uchar(start[1]) != 0xD8) return out;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 4) return out;
    const TjHandle tj(tjInitDecompress());
    if (!tj) return out;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return out;
    // CMYK and YCCK files are refused here, since they are not decoded into this RGB image.
    if (width <= 0 || height <= 0 || colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return out;

    // A stored 4000×3000 file with orientation 6 shows as 3000×4000, fits an 800×800 cover as
    // 600×800, transposed back to 800×600, so it decodes at scale 2 to 1000×750.
    out.orientation = jpeg_orientation(bytes);
    const bool quarter = out.orientation >= 5;
    out.full = quarter ? QSize(height, width) : QSize(width, height);
    const QSize fitted = fitted_size(out.full, cover);
    const int eighths =
        jpeg_eighths_for(QSize(width, height), quarter ? fitted.transposed() : fitted);
    const int out_w = (width * eighths + 7) / 8;
    const int out_h = (height * eighths + 7) / 8;

    QImage image(out_w, out_h, QImage::Format_RGB32);
    if (image.isNull()) return out;
    // Format_RGB32 is B, G, R, 0xFF in memory on little-endian machines and 0xFF, R, G, B
    // otherwise; the alpha formats are the ones whose fourth byte TurboJPEG fills with 0xFF.
    const int pixel_format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
    if (tjDecompress2(tj.get(), data, size, image.bits(), out_w, int(image.bytesPerLine()), out_h,
                      pixel_format, 0) != 0)
        return out;
    out.image = std::move(image);
    out.icc = jpeg_icc_profile(bytes);
    return out;
}

QImage fit_reduced_jpeg(ReducedJpeg reduced, QSize box) {
    if (reduced.image.isNull() || box.isEmpty()) return {};
    QImage image = std::move(reduced.image);
    if (reduced.orientation >= 2) image = upright(image, reduced.orientation);
    const QSize fitted = fitted_size(reduced.full, box);
    // The decode was sized for the cover given to decode_reduced_jpeg; a box needing more pixels
    // is refused rather than enlarged.
    if (image.width() < fitted.width() || image.height() < fitted.height()) return {};
    if (image.size() != fitted)
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // TYPE_BGRA_8 matches Format_RGB32's memory order only on little-endian machines, so others
    // keep the file's colours; a failed conversion also leaves them unchanged.
    if (!reduced.icc.isEmpty() && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        to_srgb(image, reduced.icc);
    return image;
}

QImage quick_jpeg(const QString& path, QSize box) {
    return fit_reduced_jpeg(decode_reduced_jpeg(path, box), box);
}

}  // namespace orvane::viewer
