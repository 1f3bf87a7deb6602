#include "decoders/engines/raw_file.h"

#include <libraw/libraw.h>

#include <QFile>

#include "base/log.h"
#include "decoders/load_error.h"

namespace orvane::decoders {
namespace {

// LibRaw reports damaged or cut sensor data through this callback; its default prints to
// standard error. The remark goes to the log instead (the file is still shown when it can be).
void log_data_error(void*, const char* file, const int offset) {
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    const QString name = QString::fromLocal8Bit(file ? file : "");
    logger.info(
        offset < 0
            ? QStringLiteral("LibRaw: %1: fim de arquivo inesperado").arg(name)
            : QStringLiteral("LibRaw: %1: dados danificados na posição %2").arg(name).arg(offset));
}

struct ProcessedImageFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageFree>;

[[noreturn]] void fail(const char* step, int code) {
    throw LoadError(QStringLiteral("LibRaw: %1: %2")
                        .arg(QLatin1String(step), QString::fromUtf8(libraw_strerror(code))));
}

// 8-bit samples of a processed image as a vips image of its own.
vips::VImage to_vips(const libraw_processed_image_t& image) {
    if (image.bits != 8 || (image.colors != 1 && image.colors != 3) || image.width == 0 ||
        image.height == 0)
        throw LoadError(QStringLiteral("LibRaw: amostras inesperadas"));
    const size_t expected = size_t(image.width) * image.height * image.colors;
    if (image.data_size < expected) throw LoadError(QStringLiteral("LibRaw: imagem incompleta"));
    VipsImage* copy = vips_image_new_from_memory_copy(
        image.data, expected, image.width, image.height, image.colors, VIPS_FORMAT_UCHAR);
    if (!copy) throw LoadError(QStringLiteral("LibRaw: memória insuficiente"));
    vips::VImage result(copy);
    return result.copy(vips::VImage::option()->set(
        "interpretation", image.colors == 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
}

}  // namespace

RawFile::RawFile(const QString& path) : raw_(std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)) {
    raw_->set_dataerror_handler(log_data_error, nullptr);
#ifdef _WIN32
    const int code = raw_->open_file(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    const int code = raw_->open_file(QFile::encodeName(path).constData());
#endif
    if (code != LIBRAW_SUCCESS) fail("abrir", code);
}

RawFile::~RawFile() {
    if (raw_) raw_->recycle();
}

int RawFile::flip() const {
    return raw_->imgdata.sizes.flip;
}
int RawFile::width() const {
    return raw_->imgdata.sizes.width;
}
int RawFile::height() const {
    return raw_->imgdata.sizes.height;
}

RawFile::Preview RawFile::preview() {
    Preview result;
    int code = raw_->unpack_thumb();
    if (code != LIBRAW_SUCCESS) fail("prévia", code);
    code = LIBRAW_SUCCESS;
    ProcessedImage thumb(raw_->dcraw_make_mem_thumb(&code));
    if (!thumb) fail("prévia", code);
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        result.kind = PreviewKind::Jpeg;
        result.jpeg = QByteArray(reinterpret_cast<const char*>(thumb->data),
                                 static_cast<qsizetype>(thumb->data_size));
    } else if (thumb->type == LIBRAW_IMAGE_BITMAP) {
        result.kind = PreviewKind::Bitmap;
        result.bitmap = to_vips(*thumb);
    }
    return result;
}

vips::VImage RawFile::develop() {
    raw_->imgdata.params.use_camera_wb = 1;
    raw_->imgdata.params.output_bps = 8;
    int code = raw_->unpack();
    if (code != LIBRAW_SUCCESS) fail("leitura", code);
    code = raw_->dcraw_process();
    if (code != LIBRAW_SUCCESS) fail("revelação", code);
    code = LIBRAW_SUCCESS;
    ProcessedImage image(raw_->dcraw_make_mem_image(&code));
    if (!image) fail("revelação", code);
    return to_vips(*image);
}

vips::VImage turn_by_flip(const vips::VImage& image, int flip) {
    switch (flip) {
        case 3:
            return image.rot(VIPS_ANGLE_D180);
        case 5:
            return image.rot(VIPS_ANGLE_D270);
        case 6:
            return image.rot(VIPS_ANGLE_D90);
        default:
            return image;
    }
}

}  // namespace orvane::decoders
