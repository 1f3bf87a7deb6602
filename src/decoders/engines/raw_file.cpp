/*
 * Wraps a LibRaw instance for one RAW file. The constructor opens the file and routes LibRaw's
 * data-error reports into remarks_. preview() extracts the embedded thumbnail as JPEG bytes or
 * 8-bit samples, and develop() unpacks and processes the sensor data into an 8-bit SampleArray.
 * Every LibRaw failure code becomes a LoadError naming the step. Processed images are released
 * through LibRaw's own free function.
 */
#include "decoders/engines/raw_file.h"

#include <libraw/libraw.h>

#include <cstring>

#include <QFile>

#include "decoders/load_error.h"

namespace orvane::decoders {
namespace {

// LibRaw reports damaged or cut sensor data through this callback; its default prints to
// standard error. The remark is kept for the viewer's log instead (the file is still shown when it
// can be).
void note_data_error(void* remarks, const char* file, const int offset) {
    // A null file name from LibRaw is shown as empty text.
    const QString name = QString::fromLocal8Bit(file ? file : "");
    static_cast<QStringList*>(remarks)->append(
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

// 8-bit samples of a processed image as a sample array of their own.
SampleArray to_array(const libraw_processed_image_t& image) {
    if (image.bits != 8 || (image.colors != 1 && image.colors != 3) || image.width == 0 ||
        image.height == 0)
        throw LoadError(QStringLiteral("LibRaw: amostras inesperadas"));
    // Example: a 160 × 120 RGB thumbnail needs 57,600 bytes; a shorter buffer is refused before
    // copying, and a longer one is copied only up to that size.
    const size_t expected = size_t(image.width) * image.height * image.colors;
    if (image.data_size < expected) throw LoadError(QStringLiteral("LibRaw: imagem incompleta"));
    SampleArray array = image.colors == 1
                            ? SampleArray({image.height, image.width}, SampleType::UInt8)
                            : SampleArray({image.height, image.width, 3}, SampleType::UInt8);
    std::memcpy(array.bytes(), image.data, expected);
    return array;
}

}  // namespace

RawFile::RawFile(const QString& path) : raw_(std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)) {
    // Set before open_file, so problems found while opening are kept too.
    raw_->set_dataerror_handler(note_data_error, &remarks_);
#ifdef _WIN32
    // On Windows the path goes as UTF-16 wide characters; elsewhere it goes in the file-system
    // encoding from QFile::encodeName.
    const int code = raw_->open_file(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    const int code = raw_->open_file(QFile::encodeName(path).constData());
#endif
    if (code != LIBRAW_SUCCESS) fail("abrir", code);
}

RawFile::~RawFile() {
    // recycle releases LibRaw's buffers and file before raw_ destroys the LibRaw object itself.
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
    // The code is reset before the call, which reports through the pointer; a null thumbnail
    // throws with whatever code it left.
    ProcessedImage thumb(raw_->dcraw_make_mem_thumb(&code));
    if (!thumb) fail("prévia", code);
    // A thumbnail of any other type returns with kind None and empty fields, without throwing.
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        result.kind = PreviewKind::Jpeg;
        result.jpeg = QByteArray(reinterpret_cast<const char*>(thumb->data),
                                 static_cast<qsizetype>(thumb->data_size));
    } else if (thumb->type == LIBRAW_IMAGE_BITMAP) {
        result.kind = PreviewKind::Bitmap;
        result.bitmap = to_array(*thumb);
    }
    return result;
}

SampleArray RawFile::develop() {
    // Both parameters must be set before dcraw_process reads them: camera white balance, and 8
    // bits per sample, which to_array requires.
    raw_->imgdata.params.use_camera_wb = 1;
    raw_->imgdata.params.output_bps = 8;
    int code = raw_->unpack();
    if (code != LIBRAW_SUCCESS) fail("leitura", code);
    code = raw_->dcraw_process();
    if (code != LIBRAW_SUCCESS) fail("revelação", code);
    code = LIBRAW_SUCCESS;
    ProcessedImage image(raw_->dcraw_make_mem_image(&code));
    if (!image) fail("revelação", code);
    return to_array(*image);
}

}  // namespace orvane::decoders
