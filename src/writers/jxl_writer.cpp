/*
 * Reads and writes JPEG XL at the byte level. jxl_boxes walks the box structure of a container and
 * pulls out the EXIF and XMP payloads. jxl_bytes drives libjxl to encode a libvips image and
 * writes those same two payloads back as boxes. The EXIF layout matches between them: reading
 * drops the 4-byte offset before the TIFF header, and writing puts a zero offset in front, so a
 * block read by one can be handed straight to the other. Every libjxl status passes through check,
 * which turns a failure into a SaveError naming the step.
 */
#include "writers/jxl_writer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <jxl/encode.h>

#include "writers/atomic_replace.h"

namespace orvane::viewer {

namespace {

// Deleter for the unique_ptr in jxl_bytes, so the encoder is destroyed on every way out, including
// a SaveError thrown by check.
struct EncoderFree {
    void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};

// Reads bytes (at most 8) from position at as one unsigned big-endian number; it does no bounds
// check, so callers test the range first. Example: bytes 00 00 01 0A give 266.
quint64 big_endian(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | uchar(b[at + i]);
    return v;
}

// Throws when status is not success, putting step and the encoder's own error code in the message
// so the failing call can be told apart.
void check(JxlEncoderStatus status, JxlEncoder* encoder, const char* step) {
    if (status != JXL_ENC_SUCCESS)
        throw SaveError(QStringLiteral("falha do codificador JPEG XL (%1, erro %2)")
                            .arg(QLatin1String(step))
                            .arg(int(JxlEncoderGetError(encoder))));
}

}  // namespace

JxlBoxes jxl_boxes(const QByteArray& file) {
    // A container opens with this 12-byte signature; a bare codestream does not, and then the
    // result stays empty.
    static const QByteArray SIGNATURE("\0\0\0\x0CJXL \r\n\x87\n", 12);
    JxlBoxes boxes;
    if (!file.startsWith(SIGNATURE)) return boxes;
    qsizetype pos = 0;
    while (pos + 8 <= file.size()) {
        quint64 size = big_endian(file, pos, 4);
        const QByteArray type = file.mid(pos + 4, 4);
        qsizetype header = 8;
        // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes; a
        // size of 0 means the box runs to the end of the file.
        if (size == 1) {
            if (pos + 16 > file.size()) break;
            size = big_endian(file, pos + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(file.size() - pos);  // the last box runs to the end
        }
        // A box shorter than its own header, or one running past the end, stops the walk; the
        // boxes found before it are kept.
        if (size < quint64(header) || size > quint64(file.size() - pos)) break;
        const QByteArray payload = file.mid(pos + header, qsizetype(size) - header);
        // The Exif payload starts with a 4-byte distance to the TIFF header, and the block is
        // taken from past it. It is left empty when the distance reaches the end. Example: a
        // 100-byte payload with distance 0 gives its last 96 bytes.
        if (type == "Exif" && payload.size() > 4) {
            const quint64 skip = big_endian(payload, 0, 4);
            if (skip < quint64(payload.size() - 4)) boxes.exif = payload.mid(4 + qsizetype(skip));
        } else if (type == "xml ") {
            boxes.xmp = payload;
        }
        // Boxes of any other type are stepped over unread.
        pos += qsizetype(size);
    }
    return boxes;
}

QByteArray jxl_bytes(const vips::VImage& source, int quality, const QByteArray& exif,
                     const QByteArray& xmp) {
    // Only 8 or 16-bit samples go to the encoder: any other format is cast to 16 bits, and bands
    // past the fourth are dropped.
    vips::VImage image = source;
    if (image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_USHORT)
        image = image.cast(VIPS_FORMAT_USHORT);
    if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    const bool deep = image.format() == VIPS_FORMAT_USHORT;
    const int bands = image.bands();
    // Two bands are grey plus alpha and four are RGB plus alpha; the alpha takes the colours' bit
    // depth.
    const bool alpha = bands == 2 || bands == 4;
    const int colours = bands >= 3 ? 3 : 1;

    std::unique_ptr<JxlEncoder, EncoderFree> encoder(JxlEncoderCreate(nullptr));
    JxlEncoder* enc = encoder.get();
    if (!enc) throw SaveError(QStringLiteral("sem codificador JPEG XL"));
    // With no metadata the output is a bare codestream; the container and boxes are switched on
    // only when something will go in them.
    const bool boxes = !exif.isEmpty() || !xmp.isEmpty();
    if (boxes) {
        check(JxlEncoderUseContainer(enc, JXL_TRUE), enc, "contêiner");
        check(JxlEncoderUseBoxes(enc), enc, "caixas");
    }
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(image.width());
    info.ysize = uint32_t(image.height());
    info.bits_per_sample = deep ? 16 : 8;
    info.num_color_channels = uint32_t(colours);
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? info.bits_per_sample : 0;
    info.uses_original_profile = JXL_FALSE;
    check(JxlEncoderSetBasicInfo(enc, &info), enc, "dados básicos");
    size_t icc_size = 0;
    const void* icc = nullptr;
    // The image's ICC profile is used when it carries a non-empty one; otherwise the colours are
    // declared sRGB, as grey when there is one colour channel.
    if (image.get_typeof("icc-profile-data") != 0)
        icc = image.get_blob("icc-profile-data", &icc_size);
    if (icc && icc_size > 0) {
        check(JxlEncoderSetICCProfile(enc, static_cast<const uint8_t*>(icc), icc_size), enc,
              "perfil ICC");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, colours == 1);
        check(JxlEncoderSetColorEncoding(enc, &srgb), enc, "cores");
    }
    if (!exif.isEmpty()) {
        // The box starts with the distance to the TIFF header: none.
        const QByteArray box = QByteArray(4, '\0') + exif;
        check(JxlEncoderAddBox(enc, "Exif", reinterpret_cast<const uint8_t*>(box.constData()),
                               size_t(box.size()), JXL_FALSE),
              enc, "EXIF");
    }
    if (!xmp.isEmpty())
        check(JxlEncoderAddBox(enc, "xml ", reinterpret_cast<const uint8_t*>(xmp.constData()),
                               size_t(xmp.size()), JXL_FALSE),
              enc, "XMP");
    // Closed after both boxes are added, so no box can follow.
    if (boxes) JxlEncoderCloseBoxes(enc);

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    // libvips' mapping of a quality to a Butteraugli distance.
    const float distance = quality >= 30
                               ? 0.1f + float(100 - quality) * 0.09f
                               : 6.4f + std::pow(2.5f, (30.0f - float(quality)) / 5.0f) / 6.25f;
    // Worked: quality 90 gives 0.1 + 10 × 0.09 = 1.0, and quality 30 gives 6.4 on both branches.
    // Quality 20 gives 6.4 + 2.5² / 6.25 = 7.4. A larger distance means more loss.
    check(JxlEncoderSetFrameDistance(settings, distance), enc, "distância");
    // Samples are interleaved in band order, native endian, with no row alignment, which is how
    // write_to_memory lays out its buffer.
    const JxlPixelFormat format{uint32_t(bands), deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, 0};
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // The pixel buffer is released with g_free when the function leaves, whether it returns or a
    // later step throws.
    std::unique_ptr<void, decltype(&g_free)> pixels(memory, g_free);
    check(JxlEncoderAddImageFrame(settings, &format, memory, size), enc, "quadro");
    JxlEncoderCloseInput(enc);

    // The output starts at 64 KiB and doubles each time the encoder asks for more. next is rebuilt
    // from the count of bytes already written, since the resize may move the buffer.
    QByteArray out(64 * 1024, '\0');
    uint8_t* next = reinterpret_cast<uint8_t*>(out.data());
    size_t avail = size_t(out.size());
    for (;;) {
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &avail);
        if (status == JXL_ENC_SUCCESS) break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT) check(status, enc, "codificação");
        const qsizetype used = next - reinterpret_cast<uint8_t*>(out.data());
        out.resize(out.size() * 2);
        next = reinterpret_cast<uint8_t*>(out.data()) + used;
        avail = size_t(out.size() - used);
    }
    // Trims the buffer to the bytes the encoder wrote.
    out.resize(next - reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

}  // namespace orvane::viewer
