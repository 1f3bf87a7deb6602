/*
 * Opens images through libvips, this program's own readers or ImageMagick, and wraps each result
 * as a CodecImage that shares one Source recording where the pixels came from. Each open_* entry
 * builds a fresh Source, picks a loader, loads page 0 and records the stored depth and a format
 * id. frame, streamed and visit_frames later call load again with that same Source to reach other
 * pages or a sequential read. Images from own readers instead keep every frame stacked in
 * Source::own_image and are cropped. libvips failures become LoadError through fail, which also
 * empties libvips' shared error buffer.
 */
#include "decoders/codec/codec_image.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "decoders/codec/avif_reader.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/codec_source.h"
#include "decoders/codec/declared_data.h"
#include "decoders/codec/format_naming.h"
#include "decoders/codec/open_budget.h"
#include "decoders/codec/own_formats.h"
#include "decoders/codec/source_loading.h"
#include "decoders/codec/stored_depth.h"
#include "decoders/codec/tiff_error_watch.h"
#include "decoders/codec/vips_fields.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// codec_error_text can return an empty line once lines naming other files are dropped; a generic
// text is used then.
[[noreturn]] void fail(const vips::VError& error) {
    QString text = codec_error_text(error);
    throw LoadError(text.isEmpty() ? QStringLiteral("falha do codec") : text);
}

}  // namespace

CodecImage::CodecImage(std::shared_ptr<const Source> source, vips::VImage image, QString format_id,
                       bool pristine)
    : source_(std::move(source)),
      image_(std::move(image)),
      format_id_(std::move(format_id)),
      pristine_(pristine) {}

// Extension after the last dot, lower-cased: "photo.JPG" gives "jpg", and a name with no dot gives
// an empty extension.
CodecImage CodecImage::open(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return open(path, dot < 0 ? QString() : path.mid(dot + 1).toLower());
}

// Order matters: own readers first, then the declared-size truncation check, and only then libvips
// content sniffing and the ImageMagick fallbacks.
CodecImage CodecImage::open(const QString& path, const QString& ext, bool first_frame) {
    initialize_codec_library();
    auto source = std::make_shared<Source>();
    source->path = path;
    // Own readers stack frames vertically in one image. With 3 frames of 100 rows, page-height is
    // 100, so the first frame is rows 0..99 while own_image keeps all 300 rows for frame and
    // visit_frames. A bilevel image sets stored.bits to 1, which layout() reads.
    const auto from_own = [&source](const OwnImage& own) {
        source->own = true;
        source->own_animated = own.animated;
        source->own_image = own.image;
        source->stored.bits = own.bilevel ? 1 : 0;
        source->stored.palette = own.palette;
        const int page_height = int_field(own.image, "page-height", own.image.height());
        vips::VImage first = own.image;
        if (page_height > 0 && page_height < own.image.height())
            first = own.image.crop(0, 0, own.image.width(), page_height);
        return CodecImage(source, first, own.format_id);
    };
    if (auto own = read_own_format(path, ext, first_frame)) return from_own(*own);
    // Readers of plainly stored pixels show a cut file as a flat picture: it is refused here.
    if (declared_data_missing(read_head(path, 1 << 16), QFileInfo(path).size()))
        throw LoadError(
            QStringLiteral("arquivo truncado: faltam os pixels que o cabeçalho declara"));
    try {
        const char* loader = vips_foreign_find_load(QFile::encodeName(path).constData());
        // With no loader, or only ImageMagick's, an ImageMagick format forced by the extension
        // takes precedence; the failed lookup's error is cleared so that it cannot leak into a
        // later failure text.
        if (!loader || QByteArray(loader).contains("Magick")) {
            if (!loader) vips_error_clear();
            source->magick_format = forced_magick_format(ext);
        }
        // With no forced format, the choices are tried in turn: PCX by its signature, then the
        // own-format guess, then a refusal. When a loader was found, its nickname is kept.
        if (source->magick_format.isEmpty()) {
            if (!loader && looks_like_pcx(read_head(path, 4))) {
                source->magick_format = QStringLiteral("PCX");
                source->loader = QStringLiteral("magickload");
            } else if (!loader) {
                if (auto own = guess_own_format(path, first_frame)) return from_own(*own);
                throw LoadError(QStringLiteral("formato não reconhecido pelo codec"));
            } else {
                source->loader = loader_nickname(loader);
            }
            // libvips' ImageMagick bridge aborts the process on some Photoshop channel layouts
            // (CMYK with alpha); Photoshop documents are read by our own composite reader instead.
            if (source->loader == QLatin1String("magickload") && read_head(path, 4) == "8BPS")
                throw LoadError(
                    QStringLiteral("documento Photoshop fica com o leitor de composição"));
            if (source->loader == QLatin1String("heifload")) {
                prepare_heif_source(*source);
                // Only AVIF content with limited-range deep grey is marked for expansion; other
                // HEIF files keep it false.
                source->grey_to_expand = looks_like_avif(read_head(path, 64)) &&
                                         avif_is_limited_deep_grey(path, source->bytes.get());
            }
        } else {
            source->loader = QStringLiteral("magickload");
        }
        // Page 0, one page; later pages are loaded on demand by frame and visit_frames.
        vips::VImage image = load(*source, 0, 1);
        // The first 64 KiB serve the opened-size check, the stored depth and the format id.
        const QByteArray head = read_head(path, 1 << 16);
        check_opened_size(image, source->loader, head);
        source->stored = stored_depth(head, path);
        return CodecImage(source, image, format_from_loader(image, source->loader, head));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

CodecImage CodecImage::open_with_magick(const QString& path) {
    initialize_codec_library();
    auto source = std::make_shared<Source>();
    source->path = path;
    source->loader = QStringLiteral("magickload");
    try {
        // ImageMagick decodes the whole file here, on this thread.
        const TiffErrorWatch watch;
        vips::VImage image = load(*source, 0, 1);
        if (const QString lost = watch.lost_pixels(); !lost.isEmpty())
            throw LoadError(QStringLiteral("pixels ilegíveis no TIFF (%1)").arg(lost));
        const QByteArray head = read_head(path, 1 << 16);
        source->stored = stored_depth(head, path);
        return CodecImage(source, image, format_from_loader(image, source->loader, head));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

CodecImage CodecImage::open_bytes(std::shared_ptr<const QByteArray> bytes) {
    initialize_codec_library();
    if (!bytes || bytes->isEmpty()) throw LoadError(QStringLiteral("arquivo vazio"));
    auto source = std::make_shared<Source>();
    source->bytes = std::move(bytes);
    try {
        const char* loader = vips_foreign_find_load_buffer(
            source->bytes->constData(), static_cast<size_t>(source->bytes->size()));
        if (!loader) {
            // Clears the failed lookup's error before throwing, so that the shared buffer does not
            // carry it into a later decode.
            vips_error_clear();
            throw LoadError(QStringLiteral("formato não reconhecido pelo codec"));
        }
        source->loader = loader_nickname(loader);
        if (source->loader.startsWith(QLatin1String("magickload")) &&
            source->bytes->startsWith("8BPS"))
            throw LoadError(QStringLiteral("documento Photoshop fica com o leitor de composição"));
        vips::VImage image = load(*source, 0, 1);
        check_opened_size(image, source->loader, source->bytes->left(1 << 16));
        // Bytes have no path, so the stored depth is judged from the head alone.
        source->stored = stored_depth(source->bytes->left(1 << 16), {});
        return CodecImage(source, image,
                          format_from_loader(image, source->loader, source->bytes->left(1 << 16)));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

CodecImage CodecImage::from_vips(vips::VImage image, QString format_id) {
    // The Source is empty: frame returns this same image and streamed returns it unchanged.
    return CodecImage(std::make_shared<Source>(), std::move(image), std::move(format_id));
}

CodecImage CodecImage::with_image(vips::VImage image) const {
    // pristine is false, so an image derived this way is never reloaded by streamed.
    return CodecImage(source_, std::move(image), format_id_, false);
}

// Returns itself with done 1 unless this is the untouched first frame of a lazily decoding loader
// that can read its file or bytes again.
CodecImage CodecImage::streamed(int factor, int& done) const {
    done = 1;
    const Source& source = *source_;
    // Only readers that decode lazily gain from reading again: ImageMagick's has already decoded
    // everything by now.
    const bool streams = is_jpeg_loader(source.loader) ||
                         source.loader.startsWith(QLatin1String("pngload")) ||
                         source.loader.startsWith(QLatin1String("tiffload")) ||
                         source.loader.startsWith(QLatin1String("vipsload"));
    const bool reloadable = !source.own && (source.bytes || !source.path.isEmpty()) && streams;
    if (!pristine_ || !reloadable) return *this;
    Streaming streaming;
    streaming.sequential = true;
    if (is_jpeg_loader(source.loader)) {
        // The first of 8, 4 and 2 that divides the factor wins: 12 gives 4 and 6 gives 2. For 3,
        // none divides, so Streaming's own shrink is kept.
        for (int shrink : {8, 4, 2}) {
            if (factor % shrink == 0) {
                streaming.shrink = shrink;
                break;
            }
        }
    }
    try {
        vips::VImage image = load(source, 0, 1, streaming);
        // done is set only after a successful load; on failure the error is cleared and the
        // current image returned, with done still 1.
        done = streaming.shrink;
        return CodecImage(source_, std::move(image), format_id_, false);
    } catch (const vips::VError&) {
        vips_error_clear();
        return *this;
    }
}

int CodecImage::width() const {
    return image_.width();
}
int CodecImage::height() const {
    return image_.height();
}

int CodecImage::frame_count() const {
    // For own formats image_ may be just the cropped first frame, so the metadata is read from the
    // whole stacked image.
    const vips::VImage& meta = source_->own ? source_->own_image : image_;
    const int n = int_field(meta, "n-pages", 1);
    // A missing or non-positive page count counts as one frame.
    return n > 0 ? n : 1;
}

bool CodecImage::is_animated() const {
    if (source_->own) return source_->own_animated && frame_count() > 1;
    // A multi-page image without a delay field, such as a multi-page TIFF, is not treated as an
    // animation.
    return frame_count() > 1 && has_field(image_, "delay");
}

std::vector<int> CodecImage::frame_delays() const {
    const vips::VImage& meta = source_->own ? source_->own_image : image_;
    if (!has_field(meta, "delay")) return {};
    try {
        return meta.get_array_int("delay");
    } catch (const vips::VError&) {
        return {};
    }
}

QByteArray CodecImage::exif() const {
    return blob_field(image_, "exif-data");
}
QByteArray CodecImage::icc() const {
    return blob_field(image_, "icc-profile-data");
}

int CodecImage::orientation() const {
    const int value = int_field(image_, "orientation", 1);
    // Missing or out-of-range values fall back to 1, the unrotated orientation.
    return value >= 1 && value <= 8 ? value : 1;
}

PixelLayout CodecImage::layout() const {
    const int bands = image_.bands();
    const VipsBandFormat format = image_.format();
    const VipsInterpretation interpretation = image_.interpretation();
    // A palette is known either from the stored depth or from the palette fields libvips leaves on
    // the image.
    const bool palette = source_->stored.palette || has_field(image_, "palette-bit-depth") ||
                         has_field(image_, "gif-palette");
    // CMYK and LAB are decided by interpretation before the band count; a band count that does not
    // match them gives Other.
    if (interpretation == VIPS_INTERPRETATION_CMYK)
        return bands == 4 ? PixelLayout::CMYK : PixelLayout::Other;
    if (interpretation == VIPS_INTERPRETATION_LAB || interpretation == VIPS_INTERPRETATION_LABS)
        return bands == 3 ? PixelLayout::LAB : PixelLayout::Other;
    const bool bytes = format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_CHAR;
    switch (bands) {
        case 1:
            if (bytes) {
                // One-bit data is recognised for byte images only, either from the stored depth or
                // from libvips' bits-per-sample field.
                if (source_->stored.bits == 1 || int_field(image_, "bits-per-sample", 8) == 1)
                    return PixelLayout::Bilevel;
                return palette ? PixelLayout::Palette : PixelLayout::Grey8;
            }
            if (format == VIPS_FORMAT_USHORT || format == VIPS_FORMAT_SHORT)
                return PixelLayout::Grey16;
            if (format == VIPS_FORMAT_INT || format == VIPS_FORMAT_UINT)
                return PixelLayout::Int32Grey;
            if (format == VIPS_FORMAT_FLOAT || format == VIPS_FORMAT_DOUBLE)
                return PixelLayout::FloatGrey;
            return PixelLayout::Other;
        case 2:
            return PixelLayout::GreyAlpha;
        // Wide samples keep the meaning of their bands; a palette's transparency entry (which
        // libvips turns into alpha) leaves it a palette.
        case 3:
            return palette && bytes ? PixelLayout::Palette : PixelLayout::RGB;
        case 4:
            return palette && bytes ? PixelLayout::Palette : PixelLayout::RGBA;
        default:
            return PixelLayout::Other;
    }
}

bool CodecImage::has_transparency_key() const {
    // libvips turns the entry into an alpha band.
    return layout() == PixelLayout::Palette && image_.bands() == 4;
}

// Throws for an out-of-range index. Own frames are cropped at row index * page height; other
// images reload page index alone from the Source.
CodecImage CodecImage::frame(int index) const {
    const int count = frame_count();
    if (index < 0 || index >= count) throw LoadError(QStringLiteral("quadro fora do intervalo"));
    try {
        if (source_->own) {
            const vips::VImage& all = source_->own_image;
            const int height = int_field(all, "page-height", all.height());
            return with_image(all.crop(0, index * height, all.width(), height));
        }
        // from_vips images have nothing to reload, so each valid index returns this same image.
        if (!source_->bytes && source_->path.isEmpty()) return *this;
        return with_image(load(*source_, index, 1));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

namespace {

void release_image(void* image) {
    // Cleanup for the QImage buffer: deleting the heap VImage drops its reference to the pixels.
    delete static_cast<vips::VImage*>(image);
}

}  // namespace

// Returns a null QImage for non-own sources, pixels not in memory, formats other than 8-bit RGB or
// RGBA, and indexes outside the stack.
QImage CodecImage::frame_view(int index) const {
    if (!source_->own) return {};
    const vips::VImage& all = source_->own_image;
    VipsImage* held = all.get_image();
    const int bands = all.bands();
    const int height = int_field(all, "page-height", all.height());
    if (!held || !held->data || all.format() != VIPS_FORMAT_UCHAR || (bands != 3 && bands != 4) ||
        height <= 0 || index < 0 || qint64(index + 1) * height > all.height())
        return {};
    const qsizetype line = qsizetype(all.width()) * bands;
    // This heap copy holds a reference that keeps the pixels alive until the QImage calls
    // release_image.
    auto* owner = new vips::VImage(all);
    // Frame rows are contiguous: for width 50 RGBA, line is 200 bytes, so frame 2 of height 100
    // starts 2 * 100 * 200 = 40000 bytes in.
    return QImage(static_cast<const uchar*>(held->data) + qsizetype(index) * height * line,
                  all.width(), height, line,
                  bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888, release_image,
                  owner);
}

void CodecImage::visit_frames(int limit,
                              const std::function<bool(int, const CodecImage&)>& visit) const {
    // A limit of 3 on a 10-frame image visits 3 frames; a limit of 0 or less visits all 10.
    const int count = limit > 0 ? std::min(limit, frame_count()) : frame_count();
    if (count <= 1) {
        visit(0, *this);
        return;
    }
    vips::VImage all;
    int usable = 0;
    int height = 0;
    try {
        all = source_->own ? source_->own_image
                           : load(*source_, 0, count == frame_count() ? -1 : count);
        // Without page-height the frames are assumed to split the image evenly. usable drops
        // frames the image is too short to hold, so a page-height of 0 leaves none.
        height = int_field(all, "page-height", all.height() / count);
        usable = height > 0 ? std::min(count, all.height() / height) : 0;
    } catch (const vips::VError& error) {
        fail(error);
    }
    // With no usable frame height the image is visited whole as frame 0.
    if (usable == 0) {
        visit(0, *this);
        return;
    }
    for (int i = 0; i < usable; ++i) {
        try {
            // Each frame is cropped only when its turn comes; a false return from visit stops the
            // loop.
            if (!visit(i, with_image(all.crop(0, i * height, all.width(), height)))) return;
        } catch (const vips::VError& error) {
            fail(error);
        }
    }
}

}  // namespace orvane::decoders
