/*
 * Reads AVIF data through libavif. It sniffs the ftyp box, checks a file's header for deep
 * limited-range grey, and decodes stills or sequences into packed RGB or RGBA frames. decode_avif
 * parses once, takes size, depth, alpha layout and ICC from the first image, then converts each
 * frame from YUV to RGB until the sequence ends, the caller wants one frame, or the byte budget is
 * crossed.
 */
#include "decoders/codec/avif_reader.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <avif/avif.h>

#include <QFile>

#include "decoders/codec/frame_budget.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

struct AvifDecoderDeleter {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};
using AvifDecoderPtr = std::unique_ptr<avifDecoder, AvifDecoderDeleter>;

// Pixels of an avifRGBImage, freed on scope exit.
struct RgbPixels {
    avifRGBImage rgb{};
    // Frees the pixels avifRGBImageAllocatePixels gave, including when a later step throws.
    ~RgbPixels() { avifRGBImageFreePixels(&rgb); }
};

[[noreturn]] void fail(avifResult result) {
    throw LoadError(QStringLiteral("AVIF: %1").arg(QString::fromUtf8(avifResultToString(result))));
}

// Rounds seconds to milliseconds and caps at 1e9 ms; 0.04 s gives 40. Non-finite or non-positive
// durations give 0.
int duration_ms(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    const double ms = seconds * 1000.0;
    return ms > 1e9 ? 1'000'000'000 : int(ms + 0.5);
}

}  // namespace

bool looks_like_avif(const QByteArray& head) {
    // A box size below 8 leaves no brand to read, and a size beyond the bytes given is clamped to
    // them.
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return false;
    const quint32 box = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                        (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    const int end = int(std::min<quint32>(box, quint32(head.size())));
    // Brands are four bytes each: the major brand at 8, then compatible brands from 16 on.
    for (int at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // minor version
        const QByteArray brand = head.mid(at, 4);
        if (brand == "avif" || brand == "avis") return true;
    }
    return false;
}

bool avif_is_limited_deep_grey(const QString& path, const QByteArray* bytes) {
    AvifDecoderPtr decoder(avifDecoderCreate());
    if (!decoder) return false;
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // Only the header is parsed, so a file path avoids reading the whole file.
    const avifResult io =
        bytes ? avifDecoderSetIOMemory(decoder.get(),
                                       reinterpret_cast<const uint8_t*>(bytes->constData()),
                                       size_t(bytes->size()))
              : avifDecoderSetIOFile(decoder.get(), QFile::encodeName(path).constData());
    if (io != AVIF_RESULT_OK || avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) return false;
    const avifImage* image = decoder->image;
    return image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400 && image->depth > 8 &&
           image->yuvRange == AVIF_RANGE_LIMITED;
}

FrameSet decode_avif(const QByteArray& bytes, bool first_frame_only) {
    AvifDecoderPtr decoder(avifDecoderCreate());
    if (!decoder) throw LoadError(QStringLiteral("AVIF: sem memória"));
    // Files in the wild often miss boxes the strictest reading demands (such as 'pixi').
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // Caps libavif at two decoding threads.
    decoder->maxThreads = 2;
    avifResult result = avifDecoderSetIOMemory(
        decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    if (result != AVIF_RESULT_OK) fail(result);
    result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) fail(result);

    FrameSet set;
    set.width = int(decoder->image->width);
    set.height = int(decoder->image->height);
    // Any depth above 8 (10 or 12 bits) becomes 16-bit output.
    set.bits = decoder->image->depth > 8 ? 16 : 8;
    set.animated = decoder->imageCount > 1;
    if (decoder->image->icc.size > 0)
        set.icc = QByteArray(reinterpret_cast<const char*>(decoder->image->icc.data),
                             qsizetype(decoder->image->icc.size));

    std::size_t total = 0;
    while (true) {
        result = avifDecoderNextImage(decoder.get());
        if (result == AVIF_RESULT_NO_IMAGES_REMAINING) break;
        if (result != AVIF_RESULT_OK) {
            // An error after at least one frame ends the sequence early; an error on the first
            // frame throws.
            if (!set.frames.empty()) break;  // keep the frames of a sequence cut short
            fail(result);
        }
        avifImage* image = decoder->image;
        // Every frame is copied with the first frame's size and layout, so a frame of another size
        // is rejected.
        if (int(image->width) != set.width || int(image->height) != set.height)
            throw LoadError(QStringLiteral("AVIF: quadros de tamanhos diferentes"));
        // The alpha choice is made on the first frame and kept for the rest of the sequence.
        if (set.frames.empty()) set.channels = image->alphaPlane ? 4 : 3;

        RgbPixels pixels;
        avifRGBImageSetDefaults(&pixels.rgb, image);
        pixels.rgb.format = set.channels == 4 ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
        pixels.rgb.depth = uint32_t(set.bits);
        // The size is checked before the RGB buffer is allocated.
        if (set.frame_bytes() > MAX_CANVAS_BYTES)
            throw LoadError(QStringLiteral("AVIF: imagem grande demais"));
        avifRGBImageAllocatePixels(&pixels.rgb);
        result = avifImageYUVToRGB(image, &pixels.rgb);
        if (result != AVIF_RESULT_OK) fail(result);

        FrameSet::Frame frame;
        frame.duration_ms = duration_ms(decoder->imageTiming.duration);
        const std::size_t row = std::size_t(set.width) * set.channels * (set.bits / 8);
        frame.pixels.resize(row * std::size_t(set.height));
        // Copies row by row because rowBytes may include padding past the packed row.
        for (int y = 0; y < set.height; ++y)
            std::memcpy(frame.pixels.data() + row * y,
                        pixels.rgb.pixels + std::size_t(pixels.rgb.rowBytes) * y, row);
        total += frame.pixels.size();
        set.frames.push_back(std::move(frame));
        // The frame that crosses the budget is still kept; decoding stops after it.
        if (first_frame_only || total > FRAME_BYTES_BUDGET) break;
    }
    if (set.frames.empty()) throw LoadError(QStringLiteral("AVIF: nenhum quadro"));
    return set;
}

}  // namespace orvane::decoders
