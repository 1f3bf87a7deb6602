#include <algorithm>
#include <memory>
#include <optional>

#include "decoders/codec/codec_image.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/format_registry.h"
#include "decoders/metadata/info_sections.h"
#include "decoders/loaders/loaders.h"
#include "decoders/prepare.h"
#include "decoders/engines/raw_file.h"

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
PreviewResult embedded_preview(RawFile& raw) {
    PreviewResult result;
    try {
        RawFile::Preview preview = raw.preview();
        if (preview.kind == RawFile::PreviewKind::Jpeg) {
            auto bytes = std::make_shared<const QByteArray>(std::move(preview.jpeg));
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
                    result.image = jpeg.with_image(turn_by_flip(jpeg.image(), raw.flip()));
            }
        } else if (preview.kind == RawFile::PreviewKind::Bitmap) {
            if (std::max(preview.bitmap.width(), preview.bitmap.height()) >= RAW_PREVIEW_MIN_SIDE)
                result.image = CodecImage::from_vips(preview.bitmap);
        }
    } catch (...) {
        result.image.reset();
    }
    return result;
}

}  // namespace

// Camera RAW files: the embedded preview when it is large enough, else the developed sensor data.
void load_raw(Decoded& record, const DecodeOptions& options) {
    std::optional<CodecImage> image;
    std::optional<ExifReader> exif;
    int sensor_width = 0;
    int sensor_height = 0;
    {
        RawFile raw(record.path);
        sensor_width = raw.width();
        sensor_height = raw.height();
        if (!options.raw_full) {
            PreviewResult preview = embedded_preview(raw);
            image = std::move(preview.image);
            exif = std::move(preview.exif);
        }
        if (image)
            record.raw_preview = true;
        else
            image = CodecImage::from_vips(raw.develop());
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
    file_section(record, {{QStringLiteral("Sensor"),
                           QString::number(sensor_width) + QStringLiteral(" × ") +
                               QString::number(sensor_height) + QStringLiteral(" px")}});
}

}  // namespace orvane::decoders
