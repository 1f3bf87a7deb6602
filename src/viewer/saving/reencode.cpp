/*
 * Implements the re-encoding route of in-place saves, together with the file helpers used by both
 * routes. reencode_in_place decodes the file through the codec library and applies its EXIF
 * orientation, then the view's turn and the optional edit. It writes the result with write_image
 * into a temporary file that replace_atomically puts in place of the original. read_file and
 * write_bytes_atomically supply the bytes and the atomic byte write used by the lossless JPEG
 * route.
 */
#include "viewer/saving/reencode.h"

#include <QFile>

#include "decoders/codec/codec_image.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "viewer/saving/atomic_replace.h"
#include "viewer/saving/image_writer.h"
#include "viewer/saving/jpeg_turn.h"

namespace orvane::viewer {

using vips::VImage;

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SaveError(file.errorString());
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError) throw SaveError(file.errorString());
    return bytes;
}

void write_bytes_atomically(const QString& path, const QByteArray& bytes) {
    replace_atomically(path, [&](const QString& temp) {
        QFile file(temp);
        // A failed open, a short write or a failed flush throws inside the callback, before the
        // temporary file can replace the original.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush())
            throw SaveError(file.errorString());
    });
}

VImage turned(VImage image, int rotation, bool flip_h, bool flip_v) {
    // Normalises any multiple of 90 into 0 to 270; −90 becomes 270 and 450 becomes 90. Other
    // angles rotate nothing.
    const int r = ((rotation % 360) + 360) % 360;
    if (r == 90) image = image.rot(VIPS_ANGLE_D90);
    if (r == 180) image = image.rot(VIPS_ANGLE_D180);
    if (r == 270) image = image.rot(VIPS_ANGLE_D270);
    // Mirrors are applied after the rotation, horizontal before vertical.
    if (flip_h) image = image.flip(VIPS_DIRECTION_HORIZONTAL);
    if (flip_v) image = image.flip(VIPS_DIRECTION_VERTICAL);
    return image;
}

void reencode_in_place(const QString& path, const QByteArray& bytes, int rotation, bool flip_h,
                       bool flip_v, const std::function<VImage(const VImage&)>& edit, int shrink) {
    const decoders::CodecImage source = [&] {
        try {
            decoders::initialize_codec_library();
            return decoders::CodecImage::open(path, decoders::ext_of(path));
        } catch (const decoders::LoadError& error) {
            // Codec failures on opening are reported with the same SaveError as every other
            // failure of the save.
            throw SaveError(error.text());
        }
    }();
    // The writers' names for what the readers report.
    QString format = source.format_id();
    if (format == QLatin1String("MPO")) format = QStringLiteral("JPEG");
    if (format.startsWith(QLatin1String("BMP"))) format = QStringLiteral("BMP");

    SaveOptions options;
    if (format == QLatin1String("JPEG")) {
        const JpegSettings settings = jpeg_settings(bytes);
        // Keeps the quality estimated from the file's quantisation tables, or uses 95 when none
        // was found.
        options.quality = settings.quality.value_or(95);
        options.subsample = settings.subsampled;
    } else if (format == QLatin1String("WEBP") || format == QLatin1String("AVIF") ||
               format == QLatin1String("HEIF") || format == QLatin1String("JXL")) {
        // These formats get a fixed quality of 92; all other formats set none.
        options.quality = 92;
    }
    options.rle = true;
    try {
        // Loaded completely, so that the file is no longer read once the new one replaces it.
        int done = 1;
        VImage image = (shrink > 1 ? source.streamed(shrink, done) : source).image().copy_memory();
        // EXIF orientation is applied to the pixels first, because the view's turn is relative to
        // the upright image.
        if (source.orientation() != 1) image = image.autorot();
        image = turned(image, rotation, flip_h, flip_v);
        if (edit) image = edit(image);
        // The copy gives a new image header, so setting metadata below does not alter an image
        // that others share.
        image = image.copy();
        // The orientation is reset only when the image carries EXIF data.
        if (image.get_typeof("exif-data") != 0) image.set("orientation", 1);
        replace_atomically(path,
                           [&](const QString& temp) { write_image(image, format, options, temp); });
    } catch (const vips::VError& error) {
        vips_error_clear();
        throw SaveError(QString::fromUtf8(error.what()).trimmed());
    }
}

}  // namespace orvane::viewer
