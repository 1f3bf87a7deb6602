#include "decoders/codec/source_loading.h"

#include <QFile>

#include "decoders/codec/heif_repair.h"
#include "decoders/codec/heif_transforms.h"

namespace orvane::decoders {

namespace {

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

bool accepts_unlimited(const QString& loader) {
    return loader.startsWith(QLatin1String("heifload")) ||
           loader.startsWith(QLatin1String("jpegload")) ||
           loader.startsWith(QLatin1String("pngload"));
}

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

}  // namespace

QByteArray read_head(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

// "VipsForeignLoadJpegFile" -> "jpegload".
QString loader_nickname(const char* class_name) {
    const char* nickname = vips_nickname_find(g_type_from_name(class_name));
    return QString::fromUtf8(nickname ? nickname : class_name);
}

bool is_jpeg_loader(const QString& loader) {
    return loader.startsWith(QLatin1String("jpegload"));
}

void prepare_heif_source(CodecImage::Source& source) {
    repair_heif(source);
    take_heif_transforms(source);
}

vips::VImage load(const CodecImage::Source& source, int page, int count,
                  const Streaming& streaming) {
    vips::VImage image = source.bytes ? load_bytes(source, page, count, streaming)
                                      : load_file(source, page, count, streaming);
    return page == 0 && count == 1 ? heif_as_shown(image, source) : image;
}

}  // namespace orvane::decoders
