#include "decoders/codec/codec_image.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "decoders/codec/avif_reader.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/declared_data.h"
#include "decoders/codec/heif_repair.h"
#include "decoders/codec/heif_transforms.h"
#include "decoders/codec/open_budget.h"
#include "decoders/codec/own_formats.h"
#include "decoders/codec/stored_depth.h"
#include "decoders/codec/tiff_error_watch.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

// Where the pixels come from; frames are loaded again from here.
struct CodecImage::Source {
    QString path;
    std::shared_ptr<const QByteArray> bytes;
    QString magick_format;  // forced ImageMagick reader ("TGA"), empty for content sniffing
    QString loader;         // vips loader nickname chosen for the file
    bool own = false;       // pixels made by one of our own readers
    bool own_animated = false;
    vips::VImage own_image;                      // every frame of an own image, stacked vertically
    StoredDepth stored;                          // the depth the file's header records
    std::vector<HeifTransform> heif_transforms;  // crop, turn and mirror of a HEIF container
    bool grey_to_expand = false;  // deep limited-range grey that libheif hands on unexpanded
};

namespace {

// Extensions whose content ImageMagick's sniffing misreads: unless one of libvips' own readers
// claims the content (a HEIC renamed .icns), ImageMagick reads them with the format forced.
const QHash<QString, QString>& forced_magick_formats() {
    static const QHash<QString, QString> formats = {
        {QStringLiteral("tga"), QStringLiteral("TGA")},
        {QStringLiteral("icb"), QStringLiteral("TGA")},
        {QStringLiteral("vda"), QStringLiteral("TGA")},
        {QStringLiteral("vst"), QStringLiteral("TGA")},
        {QStringLiteral("wmf"), QStringLiteral("WMF")},
        {QStringLiteral("palm"), QStringLiteral("PALM")},
        {QStringLiteral("pcd"), QStringLiteral("PCD")},
        {QStringLiteral("icns"), QStringLiteral("ICNS")},
    };
    return formats;
}

// ImageMagick's format names that differ from ours.
QString magick_to_format_id(const QString& magick) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("PNM"), QStringLiteral("PPM")},
        {QStringLiteral("PGM"), QStringLiteral("PPM")},
        {QStringLiteral("PBM"), QStringLiteral("PPM")},
        {QStringLiteral("PAM"), QStringLiteral("PPM")},
        {QStringLiteral("JPEG"), QStringLiteral("JPEG")},
        {QStringLiteral("ICON"), QStringLiteral("ICO")},
        {QStringLiteral("RGB"), QStringLiteral("SGI")},
        {QStringLiteral("SUN"), QStringLiteral("SUN")},
        {QStringLiteral("JP2"), QStringLiteral("JPEG2000")},
        {QStringLiteral("J2K"), QStringLiteral("JPEG2000")},
        {QStringLiteral("TIFF64"), QStringLiteral("TIFF")},
    };
    return names.value(magick, magick);
}

bool has_field(const vips::VImage& image, const char* name) {
    return image.get_typeof(name) != 0;
}

int int_field(const vips::VImage& image, const char* name, int fallback) {
    if (!has_field(image, name)) return fallback;
    try {
        return image.get_int(name);
    } catch (const vips::VError&) {
        return fallback;
    }
}

QByteArray blob_field(const vips::VImage& image, const char* name) {
    if (!has_field(image, name)) return {};
    try {
        size_t length = 0;
        const void* data = image.get_blob(name, &length);
        return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (const vips::VError&) {
        return {};
    }
}

[[noreturn]] void fail(const vips::VError& error) {
    QString text = codec_error_text(error);
    throw LoadError(text.isEmpty() ? QStringLiteral("falha do codec") : text);
}

// True for a JPEG whose APP2 segment carries a multi-picture index (MPO).
bool looks_like_mpo(const QByteArray& head) {
    if (head.size() < 4 || static_cast<uint8_t>(head[0]) != 0xFF ||
        static_cast<uint8_t>(head[1]) != 0xD8)
        return false;
    qsizetype pos = 2;
    while (pos + 4 <= head.size()) {
        if (static_cast<uint8_t>(head[pos]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(head[pos + 1]);
        if (marker == 0xDA || marker == 0xD9) return false;
        const int length =
            (static_cast<uint8_t>(head[pos + 2]) << 8) | static_cast<uint8_t>(head[pos + 3]);
        if (length < 2) return false;
        if (marker == 0xE2 && pos + 8 <= head.size() &&
            std::memcmp(head.constData() + pos + 4, "MPF", 4) == 0)
            return true;
        pos += 2 + length;
    }
    return false;
}

// A PCX header: ImageMagick's sniffing knows versions 0, 2, 3 and 5 but reads version 4 (PC
// Paintbrush 2.8 without a palette, as old EGA pictures carry it) as well.
bool looks_like_pcx(const QByteArray& head) {
    return head.size() >= 4 && head[0] == 0x0A && uint8_t(head[1]) <= 5 && head[2] == 1 &&
           (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8);
}

QByteArray read_head(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

// Enough of a HEIF file's start to hold its "meta" box.
constexpr qint64 HEIF_META_BYTES = 1 << 20;

// A HEIF file that libheif would refuse for a reference it does not understand is read from
// memory, repaired; the bytes stay with the source for the later frames.
void repair_heif(CodecImage::Source& source) {
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly)) return;
    std::optional<QByteArray> head = repaired_heif_head(file.read(HEIF_META_BYTES));
    if (!head) return;
    if (file.size() > (qint64(1) << 31) - 1) return;
    head->append(file.readAll());
    source.bytes = std::make_shared<const QByteArray>(std::move(*head));
}

// The container's crop, turn and mirror are taken out of the bytes libvips reads and kept with
// the source, to be applied to what it decodes.
void take_heif_transforms(CodecImage::Source& source) {
    const QByteArray head = source.bytes ? source.bytes->left(HEIF_META_BYTES)
                                         : read_head(source.path, HEIF_META_BYTES);
    std::vector<HeifTransform> transforms = heif_primary_transforms(head);
    if (transforms.empty()) return;
    QByteArray whole;
    if (source.bytes) {
        whole = *source.bytes;
    } else {
        QFile file(source.path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31) - 1) return;
        whole = file.readAll();
    }
    std::optional<QByteArray> plain = heif_without_transforms(whole);
    if (!plain) return;
    source.bytes = std::make_shared<const QByteArray>(std::move(*plain));
    source.heif_transforms = std::move(transforms);
}

QString format_from_loader(const vips::VImage& image, const QString& loader,
                           const QByteArray& head) {
    if (loader.startsWith(QLatin1String("magickload"))) {
        char* magick = nullptr;
        if (has_field(image, "magick-format") &&
            vips_image_get_string(image.get_image(), "magick-format",
                                  const_cast<const char**>(&magick)) == 0 &&
            magick)
            return magick_to_format_id(QString::fromUtf8(magick));
        return {};
    }
    static const QHash<QString, QString> by_loader = {
        {QStringLiteral("jpegload"), QStringLiteral("JPEG")},
        {QStringLiteral("pngload"), QStringLiteral("PNG")},
        {QStringLiteral("gifload"), QStringLiteral("GIF")},
        {QStringLiteral("webpload"), QStringLiteral("WEBP")},
        {QStringLiteral("tiffload"), QStringLiteral("TIFF")},
        {QStringLiteral("jxlload"), QStringLiteral("JXL")},
        {QStringLiteral("jp2kload"), QStringLiteral("JPEG2000")},
        {QStringLiteral("ppmload"), QStringLiteral("PPM")},
        {QStringLiteral("radload"), QStringLiteral("HDR")},
        {QStringLiteral("fitsload"), QStringLiteral("FITS")},
        {QStringLiteral("openexrload"), QStringLiteral("EXR")},
        {QStringLiteral("svgload"), QStringLiteral("SVG")},
        {QStringLiteral("pdfload"), QStringLiteral("PDF")},
        {QStringLiteral("vipsload"), QStringLiteral("VIPS")},
        {QStringLiteral("matload"), QStringLiteral("MAT")},
        {QStringLiteral("analyzeload"), QStringLiteral("ANALYZE")},
    };
    QString base = loader;
    for (const char* suffix : {"_buffer", "_source"}) {
        if (base.endsWith(QLatin1String(suffix))) base.chop(static_cast<int>(std::strlen(suffix)));
    }
    if (base == QLatin1String("heifload")) {
        char* compression = nullptr;
        if (has_field(image, "heif-compression") &&
            vips_image_get_string(image.get_image(), "heif-compression",
                                  const_cast<const char**>(&compression)) == 0 &&
            compression && std::strcmp(compression, "av1") == 0)
            return QStringLiteral("AVIF");
        return QStringLiteral("HEIF");
    }
    if (base == QLatin1String("jpegload") && looks_like_mpo(head)) return QStringLiteral("MPO");
    if (base == QLatin1String("ppmload") && head.startsWith("P") && head.size() > 1 &&
        (head[1] == 'F' || head[1] == 'f'))
        return QStringLiteral("PFM");
    return by_loader.value(base, base.toUpper());
}

// ImageMagick's TIFF coder, when it registers, replaces libtiff's process-wide error handlers with
// ones that only work inside its own reads; any other libtiff user (libvips, Qt's TIFF plugin) that
// then meets a broken file aborts the process. Make it register now and put the handlers back.
void keep_tiff_handlers_safe() {
    const TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
    const TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
    try {
        vips::VImage::magickload("TIFF:/nonexistent/orvane-photos-probe.tif");
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
}

}  // namespace

void initialize_codec_library() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = VIPS_INIT("orvane-photos") == 0;
        if (ok) {
            // No operation cache: a file changed on disk must be read again, and memory stays ours.
            vips_cache_set_max(0);
            vips_cache_set_max_mem(0);
            vips_cache_set_max_files(0);
            // One worker per computation, whatever VIPS_CONCURRENCY says. This libvips' pool
            // takes its result before its last workers finish (a failing last piece then reads
            // as a success with pixels never written), and marks itself stopped without the lock
            // a working thread holds between its check and its assertion of that mark (the
            // process aborts when a computation fails while another worker takes a piece). With
            // one worker a piece is done before the pool hears of it, and a failure stops that
            // worker before it takes another. Decodes of different files still run in parallel.
            vips_concurrency_set(1);
            vips_block_untrusted_set(FALSE);
            keep_tiff_handlers_safe();
            TiffErrorWatch::install();
        }
    });
    if (!ok) throw LoadError(QStringLiteral("libvips indisponível"));
}

vips::VImage vips_image_from_pixels(const void* data, size_t size, int width, int height, int bands,
                                    VipsBandFormat format, VipsInterpretation interpretation) {
    VipsImage* image = vips_image_new_from_memory_copy(data, size, width, height, bands, format);
    if (!image) throw vips::VError();
    image->Type = interpretation;
    return vips::VImage(image, vips::STEAL);
}

CodecImage::CodecImage(std::shared_ptr<const Source> source, vips::VImage image, QString format_id,
                       bool pristine)
    : source_(std::move(source)),
      image_(std::move(image)),
      format_id_(std::move(format_id)),
      pristine_(pristine) {}

CodecImage CodecImage::open(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return open(path, dot < 0 ? QString() : path.mid(dot + 1).toLower());
}

namespace {

// "VipsForeignLoadJpegFile" -> "jpegload".
QString loader_nickname(const char* class_name) {
    const char* nickname = vips_nickname_find(g_type_from_name(class_name));
    return QString::fromUtf8(nickname ? nickname : class_name);
}

bool accepts_unlimited(const QString& loader) {
    return loader.startsWith(QLatin1String("heifload")) ||
           loader.startsWith(QLatin1String("jpegload")) ||
           loader.startsWith(QLatin1String("pngload"));
}

// How a reload for a reduction reads: top to bottom once, and for JPEG with DCT scaling.
struct Streaming {
    bool sequential = false;
    int shrink = 1;  // JPEG scale denominator: 1, 2, 4 or 8
};

vips::VOption* load_options(const CodecImage::Source& source, int page, int count,
                            const Streaming& streaming) {
    vips::VOption* options = vips::VImage::option();
    // The only size guard is our own limit after decoding.
    if (accepts_unlimited(source.loader)) options->set("unlimited", true);
    if (page > 0) options->set("page", page);
    if (count != 1) options->set("n", count);
    options->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
    if (streaming.sequential) options->set("access", VIPS_ACCESS_SEQUENTIAL);
    if (streaming.shrink > 1) options->set("shrink", streaming.shrink);
    return options;
}

vips::VImage load_file(const CodecImage::Source& source, int page, int count,
                       const Streaming& streaming) {
    vips::VOption* options = load_options(source, page, count, streaming);
    vips::VImage out;
    if (!source.magick_format.isEmpty()) {
        const QByteArray name =
            (source.magick_format + QLatin1Char(':')).toUtf8() + QFile::encodeName(source.path);
        return vips::VImage::magickload(name.constData(), options);
    }
    const QByteArray name = QFile::encodeName(source.path);
    options->set("filename", name.constData())->set("out", &out);
    vips::VImage::call(source.loader.toUtf8().constData(), options);
    return out;
}

vips::VImage load_bytes(const CodecImage::Source& source, int page, int count,
                        const Streaming& streaming) {
    vips::VOption* options = load_options(source, page, count, streaming);
    return vips::VImage::new_from_buffer(source.bytes->constData(),
                                         static_cast<size_t>(source.bytes->size()), "", options);
}

// libvips' HEIF loader leaves the container's transforms to us; once applied, the EXIF
// orientation the file may also carry must not turn the picture again.
vips::VImage heif_as_shown(vips::VImage image, const CodecImage::Source& source) {
    if (source.grey_to_expand) image = widened_limited_grey(image);
    if (source.heif_transforms.empty()) return image;
    vips::VImage out = apply_heif_transforms(image, source.heif_transforms).copy();
    if (heif_turns(source.heif_transforms)) out.set(VIPS_META_ORIENTATION, 1);
    return out;
}

vips::VImage load(const CodecImage::Source& source, int page, int count,
                  const Streaming& streaming = {}) {
    vips::VImage image = source.bytes ? load_bytes(source, page, count, streaming)
                                      : load_file(source, page, count, streaming);
    return page == 0 && count == 1 ? heif_as_shown(image, source) : image;
}

bool is_jpeg_loader(const QString& loader) {
    return loader.startsWith(QLatin1String("jpegload"));
}

}  // namespace

CodecImage CodecImage::open(const QString& path, const QString& ext, bool first_frame) {
    initialize_codec_library();
    auto source = std::make_shared<Source>();
    source->path = path;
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
        if (!loader || QByteArray(loader).contains("Magick")) {
            if (!loader) vips_error_clear();
            source->magick_format = forced_magick_formats().value(ext);
        }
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
                repair_heif(*source);
                take_heif_transforms(*source);
                source->grey_to_expand = looks_like_avif(read_head(path, 64)) &&
                                         avif_is_limited_deep_grey(path, source->bytes.get());
            }
        } else {
            source->loader = QStringLiteral("magickload");
        }
        vips::VImage image = load(*source, 0, 1);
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
            vips_error_clear();
            throw LoadError(QStringLiteral("formato não reconhecido pelo codec"));
        }
        source->loader = loader_nickname(loader);
        if (source->loader.startsWith(QLatin1String("magickload")) &&
            source->bytes->startsWith("8BPS"))
            throw LoadError(QStringLiteral("documento Photoshop fica com o leitor de composição"));
        vips::VImage image = load(*source, 0, 1);
        check_opened_size(image, source->loader, source->bytes->left(1 << 16));
        source->stored = stored_depth(source->bytes->left(1 << 16), {});
        return CodecImage(source, image,
                          format_from_loader(image, source->loader, source->bytes->left(1 << 16)));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

CodecImage CodecImage::from_vips(vips::VImage image, QString format_id) {
    return CodecImage(std::make_shared<Source>(), std::move(image), std::move(format_id));
}

CodecImage CodecImage::with_image(vips::VImage image) const {
    return CodecImage(source_, std::move(image), format_id_, false);
}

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
        for (int shrink : {8, 4, 2}) {
            if (factor % shrink == 0) {
                streaming.shrink = shrink;
                break;
            }
        }
    }
    try {
        vips::VImage image = load(source, 0, 1, streaming);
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
    const vips::VImage& meta = source_->own ? source_->own_image : image_;
    const int n = int_field(meta, "n-pages", 1);
    return n > 0 ? n : 1;
}

bool CodecImage::is_animated() const {
    if (source_->own) return source_->own_animated && frame_count() > 1;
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
    return value >= 1 && value <= 8 ? value : 1;
}

PixelLayout CodecImage::layout() const {
    const int bands = image_.bands();
    const VipsBandFormat format = image_.format();
    const VipsInterpretation interpretation = image_.interpretation();
    const bool palette = source_->stored.palette || has_field(image_, "palette-bit-depth") ||
                         has_field(image_, "gif-palette");
    if (interpretation == VIPS_INTERPRETATION_CMYK)
        return bands == 4 ? PixelLayout::CMYK : PixelLayout::Other;
    if (interpretation == VIPS_INTERPRETATION_LAB || interpretation == VIPS_INTERPRETATION_LABS)
        return bands == 3 ? PixelLayout::LAB : PixelLayout::Other;
    const bool bytes = format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_CHAR;
    switch (bands) {
        case 1:
            if (bytes) {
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

CodecImage CodecImage::frame(int index) const {
    const int count = frame_count();
    if (index < 0 || index >= count) throw LoadError(QStringLiteral("quadro fora do intervalo"));
    try {
        if (source_->own) {
            const vips::VImage& all = source_->own_image;
            const int height = int_field(all, "page-height", all.height());
            return with_image(all.crop(0, index * height, all.width(), height));
        }
        if (!source_->bytes && source_->path.isEmpty()) return *this;
        return with_image(load(*source_, index, 1));
    } catch (const vips::VError& error) {
        fail(error);
    }
}

namespace {

void release_image(void* image) {
    delete static_cast<vips::VImage*>(image);
}

}  // namespace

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
    auto* owner = new vips::VImage(all);
    return QImage(static_cast<const uchar*>(held->data) + qsizetype(index) * height * line,
                  all.width(), height, line,
                  bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888, release_image,
                  owner);
}

void CodecImage::visit_frames(int limit,
                              const std::function<bool(int, const CodecImage&)>& visit) const {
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
        height = int_field(all, "page-height", all.height() / count);
        usable = height > 0 ? std::min(count, all.height() / height) : 0;
    } catch (const vips::VError& error) {
        fail(error);
    }
    if (usable == 0) {
        visit(0, *this);
        return;
    }
    for (int i = 0; i < usable; ++i) {
        try {
            if (!visit(i, with_image(all.crop(0, i * height, all.width(), height)))) return;
        } catch (const vips::VError& error) {
            fail(error);
        }
    }
}

}  // namespace orvane::decoders
