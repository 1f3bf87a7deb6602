#include <algorithm>
#include <functional>

#include <QFile>
#include <QHash>

#include "base/log.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/codec_image.h"
#include "decoders/codec/heif_repair.h"
#include "decoders/decode.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/metadata/info_sections.h"
#include "decoders/prepare.h"

namespace orvane::decoders {
namespace {

const QHash<QString, QString>& format_names() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("MPO"), QStringLiteral("JPEG (MPO)")},
        {QStringLiteral("JPEG2000"), QStringLiteral("JPEG 2000")},
        {QStringLiteral("JXL"), QStringLiteral("JPEG XL")},
        {QStringLiteral("HEIF"), QStringLiteral("HEIC / HEIF")},
        {QStringLiteral("PPM"), QStringLiteral("Netpbm")},
        {QStringLiteral("WEBP"), QStringLiteral("WebP")},
        {QStringLiteral("PNG"), QStringLiteral("PNG")},
        {QStringLiteral("TIFF"), QStringLiteral("TIFF")},
        {QStringLiteral("ICNS"), QStringLiteral("Ícone macOS (ICNS)")},
        {QStringLiteral("ICO"), QStringLiteral("Ícone (ICO)")},
        {QStringLiteral("CUR"), QStringLiteral("Cursor (CUR)")},
        {QStringLiteral("DDS"), QStringLiteral("DirectDraw Surface")},
        {QStringLiteral("TGA"), QStringLiteral("Targa (TGA)")},
        {QStringLiteral("PSD"), QStringLiteral("Photoshop (PSD)")},
        {QStringLiteral("SGI"), QStringLiteral("Silicon Graphics (SGI)")},
        {QStringLiteral("IM"), QStringLiteral("IFUNC (IM)")},
        {QStringLiteral("MSP"), QStringLiteral("Microsoft Paint (MSP)")},
        {QStringLiteral("BLP"), QStringLiteral("Blizzard (BLP)")},
        {QStringLiteral("SPIDER"), QStringLiteral("SPIDER")},
        {QStringLiteral("FITS"), QStringLiteral("FITS (astronomia)")},
        {QStringLiteral("PCX"), QStringLiteral("PC Paintbrush (PCX)")},
        {QStringLiteral("XBM"), QStringLiteral("X Bitmap (XBM)")},
        {QStringLiteral("WMF"), QStringLiteral("Windows Metafile")},
        {QStringLiteral("EMF"), QStringLiteral("Enhanced Metafile")},
    };
    return names;
}

const app::Logger& log() {
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    return logger;
}

int frame_duration(const std::vector<int>& delays, size_t index) {
    const int stored = index < delays.size() ? delays[index] : 0;
    const int duration = stored <= 0 ? 100 : stored;
    return duration < 20 ? 100 : duration;
}

using Opener = std::function<CodecImage()>;

bool is_tiff(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

void read_animation(Decoded& record, const DecodeOptions& options, const CodecImage& image) {
    const std::vector<int> delays = image.frame_delays();
    QList<QImage> frames;
    QList<int> durations;
    qint64 total = 0;
    // Only the frames the animation budget can hold are made at all: a file of thousands of tiny
    // frames on a large canvas is cut before any of them is read.
    const qint64 frame_bytes = std::max<qint64>(1, qint64(image.width()) * image.height() * 4);
    const int fitting =
        int(std::clamp<qint64>(MAX_ANIM_BYTES / frame_bytes, 1, image.frame_count()));
    if (fitting < image.frame_count())
        log().warning(QStringLiteral("animação cortada por memória em %1 quadros").arg(fitting));
    // Frames that need no change (no shrink, no size limit, no profile to apply) are shown from
    // the pixels the reader already holds instead of being copied once more.
    const bool as_held = (options.max_side <= 0 || (image.width() <= options.max_side &&
                                                    image.height() <= options.max_side)) &&
                         qint64(image.width()) * image.height() <= MAX_PIXELS &&
                         !(options.apply_icc && !image.icc().isEmpty());
    image.visit_frames(fitting, [&](int i, const CodecImage& source) {
        if (decoding_cancelled()) throw LoadError(QStringLiteral("abandonada"));
        QImage frame = as_held ? image.frame_view(i) : QImage();
        if (frame.isNull()) frame = prepare(source, options, record, false);
        total += frame.sizeInBytes();
        frames.append(std::move(frame));
        durations.append(frame_duration(delays, size_t(i)));
        if (total > MAX_ANIM_BYTES) {
            log().warning(
                QStringLiteral("animação cortada por memória em %1 quadros").arg(frames.size()));
            return false;
        }
        return true;
    });
    record.frames = std::move(frames);
    record.durations = std::move(durations);
    record.animated = record.frames.size() > 1;
    if (!record.animated) record.durations.clear();
}

PageLoader make_page_loader(Opener open, DecodeOptions options) {
    return [open = std::move(open), options](int index) {
        const CodecImage page = open().frame(index);
        Decoded scratch;
        return prepare(page, options, scratch, true);
    };
}

// The EXIF block the codec hands over; when it gives none (libvips keeps no EXIF of a TIFF), the
// file's own, read by Exiv2.
std::optional<ExifReader> read_exif(const CodecImage& image, const QString& path) {
    std::optional<ExifReader> exif = ExifReader::from_blob(image.exif());
    if ((!exif || exif->empty()) && !path.isEmpty()) exif = ExifReader::from_file(path);
    return exif;
}

// file_path: the file the pixels come from, empty when they come from bytes in memory.
void load_raster_with(Decoded& record, const DecodeOptions& options, const Opener& open,
                      const QString& file_path) {
    const CodecImage image = open();
    const QString& id = image.format_id();
    record.format_name = format_names().value(id, id);

    ExifSections exif = exif_sections(read_exif(image, file_path));
    record.gps = exif.gps;
    const InfoRows mode_rows = mode_label(image);

    const int n = image.frame_count();
    const bool animated = plays_as_animation(image, ext_of(record.path));

    if (animated && !options.first_frame) {
        read_animation(record, options, image);
    } else {
        if (n > 1 && id != QLatin1String("MPO") && !options.first_frame) {
            record.page_count = n;
            record.page_loader = make_page_loader(open, options);
        }
        // The first frame alone (a thumbnail) looks like the animation the viewer plays: unturned.
        record.frames = {prepare(image, options, record, !animated)};
    }

    if (record.reduced) {
        const CodecImage sized =
            options.max_side > 0 ? shrink_to_side(image, options.max_side) : image;
        record.width = sized.width();
        record.height = sized.height();
    } else if (!record.frames.isEmpty()) {
        record.width = record.frames.first().width();
        record.height = record.frames.first().height();
    }
    record.info = std::move(exif.sections);
    file_section(record, mode_rows);
}

// A HEIF file whose primary image is a JPEG item, which libheif refuses: the JPEG stream itself,
// read from the item's extents. False when the file is not such a file.
bool load_heif_jpeg(Decoded& record, const DecodeOptions& options) {
    constexpr qint64 MAX_HEIF_BYTES = qint64(256) << 20;
    QFile file(record.path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_HEIF_BYTES) return false;
    std::optional<QByteArray> jpeg = heif_primary_jpeg(file.readAll());
    if (!jpeg) return false;
    Decoded again;
    again.path = record.path;
    load_raster_bytes(again, options, std::make_shared<const QByteArray>(std::move(*jpeg)));
    again.format_name = format_names().value(QStringLiteral("HEIF"));
    record = std::move(again);
    return true;
}

}  // namespace

void load_raster(Decoded& record, const DecodeOptions& options) {
    const QString path = record.path;
    const QString ext = ext_of(path);
    try {
        load_raster_with(
            record, options,
            [path, ext, first = options.first_frame] { return CodecImage::open(path, ext, first); },
            path);
    } catch (const LoadError& error) {
        if (load_heif_jpeg(record, options)) return;
        // libvips' TIFF reader refuses layouts ImageMagick reads (64-bit samples, some old
        // compressions), at open or only when the pixels are read: the second reader gets a turn.
        if (!is_tiff(path)) throw;
        Decoded again;
        again.path = path;
        try {
            load_raster_with(
                again, options, [path] { return CodecImage::open_with_magick(path); }, path);
        } catch (const LoadError&) {
            throw error;
        }
        record = std::move(again);
    }
}

void load_raster_bytes(Decoded& record, const DecodeOptions& options,
                       std::shared_ptr<const QByteArray> bytes) {
    load_raster_with(record, options, [bytes] { return CodecImage::open_bytes(bytes); }, {});
}

}  // namespace orvane::decoders
