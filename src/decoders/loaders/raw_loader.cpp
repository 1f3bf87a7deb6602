#include <algorithm>
#include <memory>
#include <optional>

#include "decoders/codec/codec_image.h"
#include "decoders/engines/embedded_preview.h"
#include "decoders/engines/raw_request.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/metadata/info_sections.h"
#include "decoders/prepare.h"

namespace orvane::decoders {
namespace {

// The smallest longer side of an embedded preview that is shown instead of developing.
constexpr int RAW_PREVIEW_MIN_SIDE = 1200;

struct PreviewResult {
    std::optional<CodecImage> image;
    std::optional<ExifReader> exif;
};

std::optional<ExifReader> non_empty(std::optional<ExifReader> exif) {
    if (exif && exif->empty()) exif.reset();
    return exif;
}

// The camera's embedded preview when it is large enough, upright. Any failure gives no image;
// EXIF already read from the preview is kept.
PreviewResult embedded_preview(const RawPreview& preview) {
    PreviewResult result;
    try {
        if (!preview.jpeg.isEmpty()) {
            auto bytes = std::make_shared<const QByteArray>(preview.jpeg);
            CodecImage jpeg = CodecImage::open_bytes(bytes);
            // Decoded in full here, so that a damaged stream fails now and not later.
            jpeg = jpeg.with_image(jpeg.image().copy_memory());
            try {
                result.exif = non_empty(ExifReader::from_blob(jpeg.exif()));
            } catch (...) {
                result.exif.reset();
            }
            if (std::max(jpeg.width(), jpeg.height()) >= RAW_PREVIEW_MIN_SIDE) {
                const int orientation = jpeg.orientation();
                if (orientation != 0 && orientation != 1)
                    result.image = apply_orientation(jpeg);
                else
                    result.image = jpeg.with_image(turn_by_flip(jpeg.image(), preview.sensor.flip));
            }
        } else if (!preview.bitmap.is_null()) {
            if (std::max(preview.bitmap.width(), preview.bitmap.height()) >= RAW_PREVIEW_MIN_SIDE)
                result.image = CodecImage::from_vips(preview.bitmap);
        }
    } catch (...) {
        result.image.reset();
    }
    return result;
}

InfoRows sensor_rows(const RawSensor& sensor) {
    return {{QStringLiteral("Sensor"), QString::number(sensor.width) + QStringLiteral(" × ") +
                                           QString::number(sensor.height) + QStringLiteral(" px")}};
}

// The picture of the file: the camera's preview when it serves, else the developed sensor data.
// LibRaw reads the file in the RAW helper program, once for the preview and once more to develop.
CodecImage raw_picture(Decoded& record, const DecodeOptions& options,
                       std::optional<ExifReader>& exif, InfoRows& sensor_row) {
    if (!options.raw_full) {
        const RawPreview preview = read_raw_preview(record.path);
        sensor_row = sensor_rows(preview.sensor);
        PreviewResult shown = embedded_preview(preview);
        exif = std::move(shown.exif);
        if (shown.image) {
            record.raw_preview = true;
            return *shown.image;
        }
    }
    RawDeveloped developed = develop_raw(record.path);
    sensor_row = sensor_rows(developed.sensor);
    return CodecImage::from_vips(developed.image);
}

// The largest JPEG preview Exiv2 finds, upright; throws when there is none.
CodecImage exiv2_preview(const QString& path) {
    std::optional<QByteArray> jpeg = largest_embedded_jpeg(path);
    if (!jpeg) throw LoadError(QStringLiteral("sem prévia embutida"));
    auto bytes = std::make_shared<const QByteArray>(std::move(*jpeg));
    CodecImage image = CodecImage::open_bytes(bytes);
    image = image.with_image(image.image().copy_memory());
    return apply_orientation(image);
}

}  // namespace

// Camera RAW files: the embedded preview when it is large enough, else the developed sensor data;
// when LibRaw cannot read the file at all, the largest preview its metadata points to.
void load_raw(Decoded& record, const DecodeOptions& options) {
    std::optional<CodecImage> image;
    std::optional<ExifReader> exif;
    InfoRows sensor_row;
    try {
        image = raw_picture(record, options, exif, sensor_row);
    } catch (const LoadError& error) {
        try {
            image = exiv2_preview(record.path);
        } catch (const LoadError&) {
            throw error;
        }
        record.raw_preview = true;
        exif.reset();
    }
    // Many RAW formats carry the camera's EXIF in the file itself (TIFF-based, CR3 in BMFF).
    if (!exif) exif = non_empty(ExifReader::from_file(record.path));
    ExifSections sections = exif_sections(exif);
    record.gps = sections.gps;

    QImage frame = prepare(*image, options, record, false);
    record.format_name = QStringLiteral("RAW (") + ext_of(record.path).toUpper() + QLatin1Char(')');
    record.width = frame.width();
    record.height = frame.height();
    record.frames = {std::move(frame)};
    record.info = std::move(sections.sections);
    file_section(record, sensor_row);
}

}  // namespace orvane::decoders
