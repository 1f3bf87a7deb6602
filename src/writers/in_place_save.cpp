#include "writers/in_place_save.h"

#include "decoders/codec/codec_image.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "writers/atomic_replace.h"
#include "writers/crop_geometry.h"
#include "writers/heif_writer.h"
#include "writers/image_writer.h"
#include "writers/in_place_file.h"
#include "writers/jpeg_reencode.h"
#include "writers/jpeg_turn.h"
#include "writers/jxl_writer.h"
#include "writers/own_writers.h"
#include "writers/png_chunks.h"
#include "writers/tiff_layout.h"
#include "writers/turned_metadata.h"
#include "writers/view_turn.h"
#include "writers/vips_turn.h"

namespace orvane::viewer {

namespace {

using vips::VImage;

// The metadata adjusted to the new picture: turned, or replaced by an edit's result.
void adjust(TurnedMetadata& metadata, Turn turn, const VImage& picture, bool edited) {
    if (edited)
        metadata.apply_edit(picture);
    else
        metadata.apply_turn(turn, picture.width(), picture.height());
}

// A JPEG turned (in its compressed form, or decoded and encoded again with its own tables) and
// edited, its EXIF and XMP orientation set to 1 and its thumbnail turned too (or made anew from
// an edit's result). Nothing when libjpeg cannot read it.
std::optional<QByteArray> turned_jpeg(const QByteArray& bytes, Turn turn, const PixelEdit& edit,
                                      bool allow_lossless, SaveRoute& route) {
    std::optional<QByteArray> out;
    if (allow_lossless && !edit && is_single_jpeg(bytes)) {
        out = turn_jpeg_losslessly(bytes, turn);
        route = SaveRoute::Lossless;
    }
    if (!out) {
        out = reencode_jpeg(bytes, turn, edit);
        route = SaveRoute::Reencoded;
    }
    if (!out) return std::nullopt;
    TurnedMetadata metadata = TurnedMetadata::read(*out);
    if (metadata.empty()) return out;
    const VImage result = VImage::new_from_buffer(out->constData(), size_t(out->size()), "");
    adjust(metadata, turn, result, bool(edit));
    return metadata.written_into(*out);
}

// A file's pixels, read completely (so that the file is no longer read once the new one
// replaces it), the writer's name of its format and its EXIF orientation.
struct Loaded {
    VImage image;
    QString format;
    int orientation = 1;
};

Loaded loaded(const decoders::CodecImage& source) {
    // The writers' names for what the readers report.
    QString format = source.format_id();
    if (format == QLatin1String("MPO")) format = QStringLiteral("JPEG");
    if (format.startsWith(QLatin1String("BMP"))) format = QStringLiteral("BMP");
    return Loaded{source.image().copy_memory(), format, source.orientation()};
}

// The file as the codec library reads it, reduced by up to shrink where its reader can.
Loaded load_pixels(const QString& path, int shrink) {
    try {
        const auto image = decoders::CodecImage::open(path, decoders::ext_of(path));
        int done = 1;
        return loaded(shrink > 1 ? image.streamed(shrink, done) : image);
    } catch (const decoders::LoadError& error) {
        throw SaveError(error.text());
    } catch (const vips::VError& error) {
        vips_error_clear();
        throw SaveError(QString::fromUtf8(error.what()).trimmed());
    }
}

}  // namespace

SaveRoute save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                      bool allow_lossless) {
    return save_in_place(path, rotation, flip_h, flip_v, PixelEdit{}, allow_lossless);
}

SaveRoute save_in_place(const QString& link_or_file, int rotation, bool flip_h, bool flip_v,
                        const PixelEdit& edit, bool allow_lossless) {
    const QString path = real_file(link_or_file);
    const QByteArray bytes = read_file(path);
    decoders::initialize_codec_library();
    const bool single_jpeg = is_single_jpeg(bytes);
    if (single_jpeg) {
        const Turn turn = combined_turn(jpeg_orientation(bytes), rotation, flip_h, flip_v);
        SaveRoute route = SaveRoute::Reencoded;
        try {
            if (const auto turned = turned_jpeg(bytes, turn, edit, allow_lossless, route)) {
                replace_atomically(path, [&](const QString& temp) { write_file(temp, *turned); });
                return route;
            }
        } catch (const vips::VError& error) {
            vips_error_clear();
            throw SaveError(QString::fromUtf8(error.what()).trimmed());
        }
    }
    const Loaded source = load_pixels(path, edit ? edit.shrink : 1);
    const QString& format = source.format;

    SaveOptions options;
    if (format == QLatin1String("JPEG")) {
        options.quality = 95;  // libjpeg could not read the file's own tables
    } else if (format == QLatin1String("WEBP") || format == QLatin1String("AVIF") ||
               format == QLatin1String("HEIF") || format == QLatin1String("JXL")) {
        options.quality = 92;
    }
    options.rle = true;
    const Turn turn = combined_turn(source.orientation, rotation, flip_h, flip_v);
    // The stored pixels' sides trade places, and with them the density along each side.
    const bool swap_sides = turned_size(QSize(1, 2), turn) != QSize(1, 2);
    TurnedMetadata metadata = TurnedMetadata::read(path);
    try {
        VImage image = source.image;
        if (source.orientation != 1) image = image.autorot();
        const Turn view = combined_turn(1, rotation, flip_h, flip_v);
        image = turned_image(image, view);
        if (edit) image = edit.apply(image);
        image = image.copy();
        if (image.get_typeof("exif-data") != 0) image.set("orientation", 1);
        adjust(metadata, turn, image, bool(edit));
        QByteArray encoded;
        if (format == QLatin1String("HEIF") || format == QLatin1String("AVIF")) {
            const HeifLayout layout = heif_layout(path).value_or(HeifLayout{});
            metadata = TurnedMetadata::from_blocks(layout.exif, layout.xmp);
            adjust(metadata, turn, image, bool(edit));
            encoded = heif_bytes(image, format == QLatin1String("AVIF"), *options.quality, layout,
                                 metadata.exif_block(), metadata.xmp_packet());
        } else if (format == QLatin1String("JXL")) {
            const JxlBoxes boxes = jxl_boxes(bytes);
            metadata = TurnedMetadata::from_blocks(boxes.exif, boxes.xmp);
            adjust(metadata, turn, image, bool(edit));
            encoded =
                jxl_bytes(image, *options.quality, metadata.exif_block(), metadata.xmp_packet());
        } else {
            if (format == QLatin1String("TIFF")) keep_tiff_layout(path, image, options);
            if (options.resolution && swap_sides) {
                std::swap(options.resolution->x_per_mm, options.resolution->y_per_mm);
            }
            encoded = encode_image(image, format, options);
            if (metadata_writable(format) && !metadata.empty())
                encoded = metadata.written_into(encoded);
            if (format == QLatin1String("PNG"))
                encoded =
                    with_source_chunks(bytes, encoded, QDateTime::currentDateTimeUtc(), swap_sides);
            if (format == QLatin1String("BMP"))
                encoded = with_bmp_density(encoded, bytes, swap_sides);
        }
        const bool invented_resolution = format == QLatin1String("TIFF") && !options.resolution;
        replace_atomically(path, [&](const QString& temp) {
            write_file(temp, encoded);
            if (format == QLatin1String("TIFF")) restore_tiff_tags(path, temp, invented_resolution);
        });
    } catch (const vips::VError& error) {
        vips_error_clear();
        throw SaveError(QString::fromUtf8(error.what()).trimmed());
    }
    return SaveRoute::Reencoded;
}

}  // namespace orvane::viewer
