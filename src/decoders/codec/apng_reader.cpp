/*
 * Decodes animated PNG streams into full-canvas RGBA frames. Each frame's zlib data is wrapped,
 * together with the stream's header and shared colour chunks, into a small stand-alone PNG that
 * libvips decodes. The frames are then composed in stream order on one canvas using their blend
 * and dispose operations, and a snapshot of the canvas is kept per frame. Chunk walking reads only
 * headers and lengths; CRCs are rewritten by put_chunk rather than checked.
 */
#include "decoders/codec/apng_reader.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>
#include <vips/vips8>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/frame_budget.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// The eight bytes every input must start with; they are also written at the front of each rebuilt
// frame PNG.
const std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum Dispose : std::uint8_t { DISPOSE_NONE = 0, DISPOSE_BACKGROUND = 1, DISPOSE_PREVIOUS = 2 };
enum Blend : std::uint8_t { BLEND_SOURCE = 0, BLEND_OVER = 1 };

// One fcTL chunk's values plus the compressed data gathered for that frame; offsets and sizes are
// in canvas pixels.
struct FrameControl {
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    int duration_ms = 0;
    std::uint8_t dispose = DISPOSE_NONE;
    std::uint8_t blend = BLEND_SOURCE;
    QByteArray data;  // the frame's zlib stream (IDAT or fdAT contents without sequence numbers)
};

// Appends a complete chunk: a big-endian length, the type, the body, then a CRC-32 computed over
// type and body only (from `start`, so the length bytes are excluded), as decoders expect.
void put_chunk(QByteArray& out, const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t length[4] = {std::uint8_t(size >> 24), std::uint8_t(size >> 16),
                              std::uint8_t(size >> 8), std::uint8_t(size)};
    out.append(reinterpret_cast<const char*>(length), 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size) out.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(size + 4));
    std::uint8_t tail[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16),
                            std::uint8_t(crc >> 8), std::uint8_t(crc)};
    out.append(reinterpret_cast<const char*>(tail), 4);
}

// Pixels of a decoded image as 8-bit RGBA, whatever the layout libvips gave.
std::vector<std::uint8_t> to_rgba8(vips::VImage image) {
    // Grey or grey-alpha images (fewer than 3 bands) and deep colour images are both converted to
    // sRGB first. After the cast, RGB gets an opaque alpha band, so only 4-band results continue.
    if (image.bands() < 3)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    else if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() == 3) image = image.bandjoin_const({255});
    if (image.bands() != 4) throw LoadError(QStringLiteral("APNG: layout inesperado"));
    // Written straight into the vector, so that the frame is held once.
    std::vector<std::uint8_t> pixels(std::size_t(image.width()) * std::size_t(image.height()) * 4);
    // The target image wraps the vector's memory, so writing into it fills `pixels` directly; the
    // wrapper frees the VipsImage but not the vector.
    VipsImage* target = vips_image_new_from_memory(pixels.data(), pixels.size(), image.width(),
                                                   image.height(), 4, VIPS_FORMAT_UCHAR);
    if (!target) throw vips::VError();
    const vips::VImage wrapper(target, vips::STEAL);
    if (vips_image_write(image.get_image(), target)) throw vips::VError();
    return pixels;
}

// Decodes one frame's pixels as a stand-alone PNG made of the stream's shared chunks and the
// frame's data; 8-bit RGBA.
std::vector<std::uint8_t> decode_frame(const QByteArray& ihdr, const QByteArray& shared,
                                       const FrameControl& fc, QByteArray* icc) {
    QByteArray png(reinterpret_cast<const char*>(PNG_SIGNATURE), 8);
    std::uint8_t header[13];
    // The stream's IHDR supplies depth, colour type and interlace; only the width and height are
    // replaced by the frame's own, big-endian.
    std::memcpy(header, ihdr.constData(), 13);
    for (int i = 0; i < 4; ++i) {
        header[i] = std::uint8_t(fc.width >> (24 - 8 * i));
        header[4 + i] = std::uint8_t(fc.height >> (24 - 8 * i));
    }
    put_chunk(png, "IHDR", header, 13);
    // The shared chunks must sit between IHDR and IDAT, since PLTE and the colour chunks are only
    // valid before image data.
    png.append(shared);
    put_chunk(png, "IDAT", reinterpret_cast<const std::uint8_t*>(fc.data.constData()),
              std::size_t(fc.data.size()));
    put_chunk(png, "IEND", nullptr, 0);
    try {
        // A truncated frame stream fails here instead of decoding as partly blank.
        vips::VImage image =
            vips::VImage::new_from_buffer(png.constData(), std::size_t(png.size()), "",
                                          vips::VImage::option()
                                              ->set("fail_on", VIPS_FAIL_ON_TRUNCATED)
                                              ->set("access", VIPS_ACCESS_SEQUENTIAL));
        // Only the caller's first frame asks for the ICC profile, so it is read once per stream.
        if (icc && image.get_typeof("icc-profile-data") != 0) {
            std::size_t length = 0;
            const void* data = image.get_blob("icc-profile-data", &length);
            *icc = QByteArray(static_cast<const char*>(data), qsizetype(length));
        }
        std::vector<std::uint8_t> pixels = to_rgba8(image);
        // blend_frame indexes the buffer as fc.width x fc.height RGBA, so any other size is
        // rejected here.
        if (pixels.size() != std::size_t(fc.width) * fc.height * 4)
            throw LoadError(QStringLiteral("APNG: quadro incompleto"));
        return pixels;
    } catch (const vips::VError& error) {
        throw LoadError(QStringLiteral("APNG: %1").arg(codec_error_text(error)));
    }
}

// A zero denominator means hundredths of a second, so 1/0 gives 10 ms and 3/25 gives 120 ms. The
// product is at most 65535 x 1000, which fits 32 bits.
int delay_ms(std::uint16_t numerator, std::uint16_t denominator) {
    if (numerator == 0) return 0;
    return int(std::uint32_t(numerator) * 1000u / (denominator ? denominator : 100u));
}

// Draws a frame's pixels onto the canvas at its offset, replacing (SOURCE) or compositing over
// (OVER, straight alpha) what is there.
void blend_frame(std::vector<std::uint8_t>& canvas, std::uint32_t canvas_width,
                 const std::vector<std::uint8_t>& pixels, const FrameControl& fc) {
    // The frame's rectangle must lie inside the canvas; decode_apng checks this before calling.
    for (std::uint32_t row = 0; row < fc.height; ++row) {
        std::uint8_t* dst = canvas.data() + (std::size_t(fc.y + row) * canvas_width + fc.x) * 4;
        const std::uint8_t* src = pixels.data() + std::size_t(row) * fc.width * 4;
        if (fc.blend == BLEND_SOURCE) {
            std::memcpy(dst, src, std::size_t(fc.width) * 4);
            continue;
        }
        for (std::uint32_t col = 0; col < fc.width; ++col, dst += 4, src += 4) {
            // OVER with straight alpha: the destination alpha is weighted by what the source
            // leaves. For sa 128 over an opaque pixel, da = 127 and oa = 255, so each channel is
            // (src x 128 + dst x 127 + 127) / 255. oa never exceeds 255. It is never 0 here
            // because sa is not 0, and a fully transparent source pixel leaves the canvas
            // unchanged.
            const unsigned sa = src[3];
            if (sa == 255) {
                std::memcpy(dst, src, 4);
            } else if (sa != 0) {
                const unsigned da = dst[3] * (255 - sa) / 255;
                const unsigned oa = sa + da;
                for (int c = 0; c < 3; ++c)
                    dst[c] = std::uint8_t((src[c] * sa + dst[c] * da + oa / 2) / oa);
                dst[3] = std::uint8_t(oa);
            }
        }
    }
}

// Dispose to background: sets the frame's rectangle to transparent black.
void clear_region(std::vector<std::uint8_t>& canvas, std::uint32_t canvas_width,
                  const FrameControl& fc) {
    for (std::uint32_t row = 0; row < fc.height; ++row)
        std::memset(canvas.data() + (std::size_t(fc.y + row) * canvas_width + fc.x) * 4, 0,
                    std::size_t(fc.width) * 4);
}

}  // namespace

// Walks chunk headers after the signature: acTL anywhere before the first IDAT (or IEND) means
// animated. Each step skips length, type, body and CRC (12 + length bytes). A length running past
// the end stops the walk, and the check is written as a subtraction so it cannot overflow.
bool png_is_animated(const QByteArray& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), PNG_SIGNATURE, 8) != 0) return false;
    std::size_t pos = 8;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    while (pos + 8 <= size) {
        const std::uint32_t length = load_u32be(data + pos);
        const char* type = reinterpret_cast<const char*>(data + pos + 4);
        if (std::memcmp(type, "acTL", 4) == 0) return true;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        if (length > size - pos - 8) return false;
        pos += 12 + std::size_t(length);
    }
    return false;
}

// Runs in two passes. The first collects IHDR, the shared chunks and each frame's data; only after
// all chunks are read does the second pass decode and compose the frames.
FrameSet decode_apng(const QByteArray& bytes, bool first_frame_only) {
    ByteReader in(bytes, "APNG");
    if (bytes.size() < 8 || std::memcmp(in.take(8), PNG_SIGNATURE, 8) != 0)
        in.fail("assinatura PNG ausente");

    QByteArray ihdr;
    QByteArray shared;  // PLTE, tRNS and colour chunks every frame needs
    std::vector<FrameControl> frames;
    bool have_actl = false;
    bool seen_idat = false;
    bool idat_in_animation = false;  // the default image is frame 0
    while (in.remaining() > 0) {
        const std::uint32_t length = in.u32be();
        // PNG limits chunk lengths to 2^31 - 1.
        if (length > 0x7FFFFFFFu) in.fail("bloco grande demais");
        const std::uint8_t* type_bytes = in.take(4);
        const std::string type(reinterpret_cast<const char*>(type_bytes), 4);
        const std::uint8_t* body = in.take(length);
        // The CRC is skipped, not verified.
        in.skip(4);  // CRC: libvips checks the rebuilt chunks; ours come from here
        ByteReader chunk(body, length, "APNG");
        if (type == "IHDR") {
            if (length != 13) in.fail("cabeçalho inválido");
            ihdr = QByteArray(reinterpret_cast<const char*>(body), 13);
        } else if (type == "acTL") {
            have_actl = true;
        } else if (type == "fcTL") {
            chunk.skip(4);  // sequence number
            FrameControl fc;
            fc.width = chunk.u32be();
            fc.height = chunk.u32be();
            fc.x = chunk.u32be();
            fc.y = chunk.u32be();
            const std::uint16_t num = chunk.u16be();
            const std::uint16_t den = chunk.u16be();
            fc.duration_ms = delay_ms(num, den);
            fc.dispose = chunk.u8();
            fc.blend = chunk.u8();
            if (fc.dispose > DISPOSE_PREVIOUS || fc.blend > BLEND_OVER)
                in.fail("operação de quadro inválida");
            // An fcTL before any IDAT means the default image (the IDAT data) is frame 0 of the
            // animation. Otherwise the IDAT image is only a still fallback and its data is
            // dropped.
            if (!seen_idat && frames.empty()) idat_in_animation = true;
            frames.push_back(std::move(fc));
        } else if (type == "IDAT") {
            seen_idat = true;
            // IDAT data belongs to frame 0 only while it is still the sole frame.
            if (idat_in_animation && frames.size() == 1)
                frames[0].data.append(reinterpret_cast<const char*>(body), qsizetype(length));
        } else if (type == "fdAT") {
            // Skips the sequence number; the rest of the body is the frame's zlib data.
            chunk.skip(4);
            // fdAT must follow an fcTL, and cannot add to frame 0 when frame 0 takes its data from
            // IDAT.
            if (frames.empty() || (idat_in_animation && frames.size() == 1))
                in.fail("dados de quadro fora de ordem");
            frames.back().data.append(reinterpret_cast<const char*>(chunk.take(chunk.remaining())),
                                      qsizetype(length - 4));
        } else if (type == "IEND") {
            break;
        } else if (!seen_idat &&
                   (type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "cHRM" ||
                    type == "sRGB" || type == "iCCP" || type == "sBIT")) {
            put_chunk(shared, type.c_str(), body, length);
        }
    }
    if (ihdr.isEmpty()) in.fail("cabeçalho ausente");
    if (!have_actl || frames.empty()) in.fail("sem controle de animação");

    FrameSet set;
    set.width = int(load_u32be(reinterpret_cast<const std::uint8_t*>(ihdr.constData())));
    set.height = int(load_u32be(reinterpret_cast<const std::uint8_t*>(ihdr.constData()) + 4));
    set.channels = 4;
    set.bits = 8;
    set.animated = frames.size() > 1;
    // The canvas size is checked against the budget before any frame is decoded.
    if (set.width <= 0 || set.height <= 0 || set.frame_bytes() > MAX_CANVAS_BYTES)
        in.fail("tamanho inválido");
    const std::uint32_t width = std::uint32_t(set.width), height = std::uint32_t(set.height);

    // The first frame covers the whole canvas, and its compressed rows must be able to fill it
    // (deflate expands at most about 1032 times) before the canvas is allocated.
    const FrameControl& first = frames.front();
    if (first.x != 0 || first.y != 0 || first.width != width || first.height != height)
        in.fail("o primeiro quadro não cobre a imagem");
    // Each row holds one filter byte plus at least one bit per pixel. For 10000 x 10000 that is
    // 12,510,000 bytes, so a first frame with fewer than about 12,121 compressed bytes is reported
    // as truncated.
    const std::uint64_t min_raw = std::uint64_t(height) * (1 + (std::uint64_t(width) + 7) / 8);
    if (std::uint64_t(first.data.size()) * 1032 + 1024 < min_raw) in.truncated();

    std::vector<std::uint8_t> canvas;
    std::size_t total = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        FrameControl& fc = frames[i];
        // The comparisons use subtraction so that x + width cannot overflow 32 bits.
        if (fc.width == 0 || fc.height == 0 || fc.x > width || fc.width > width - fc.x ||
            fc.y > height || fc.height > height - fc.y)
            in.fail("quadro fora da imagem");
        if (fc.data.isEmpty()) in.fail("quadro sem dados");
        std::vector<std::uint8_t> pixels =
            decode_frame(ihdr, shared, fc, i == 0 ? &set.icc : nullptr);
        // The first frame starts from a clear canvas, so "previous" means "background" there.
        const std::uint8_t dispose = (i == 0 && fc.dispose == DISPOSE_PREVIOUS)
                                         ? std::uint8_t(DISPOSE_BACKGROUND)
                                         : fc.dispose;
        std::vector<std::uint8_t> saved;
        if (i == 0) {
            // The first frame covers the clear canvas: drawn with either blend, it is the canvas.
            canvas = std::move(pixels);
        } else {
            // For dispose-to-previous, the canvas is copied before blending so that it can be
            // restored after this frame is kept.
            if (dispose == DISPOSE_PREVIOUS) saved = canvas;
            blend_frame(canvas, width, pixels, fc);
        }
        // The canvas itself becomes the last frame kept: the one after which no other frame fits.
        const bool last = first_frame_only || i + 1 == frames.size() ||
                          !another_frame_fits(total + canvas.size(), canvas.size());
        // `total` counts the bytes of every frame kept so far and is checked by another_frame_fits
        // before each frame is kept.
        total += canvas.size();
        if (last) {
            // The final frame moves the canvas instead of copying it, and the loop ends even when
            // frames remain.
            set.frames.push_back({std::move(canvas), fc.duration_ms});
            break;
        }
        set.frames.push_back({canvas, fc.duration_ms});

        if (dispose == DISPOSE_BACKGROUND)
            clear_region(canvas, width, fc);
        else if (dispose == DISPOSE_PREVIOUS)
            canvas = std::move(saved);
        // Frees the compressed data of frames already composed.
        fc.data.clear();
    }
    return set;
}

}  // namespace orvane::decoders
