/*
 * Decodes JPEG 2000 codestreams and JP2 files with OpenJPEG from an in-memory buffer. The stream
 * is fed through callbacks over a Source cursor, and the library's first error message is captured
 * for the thrown LoadError. After the header is read, the size is checked before decoding. Then up
 * to four components are sampled at full image resolution into one interleaved array whose type
 * follows the largest precision and signedness found.
 */
#include "decoders/codec_set/j2k_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr unsigned char CODESTREAM[] = {0xff, 0x4f, 0xff, 0x51};
constexpr unsigned char JP2_BOX[] = {0x00, 0x00, 0x00, 0x0c, 0x6a, 0x50,
                                     0x20, 0x20, 0x0d, 0x0a, 0x87, 0x0a};

// Read cursor over the caller's buffer. It lives on decode_j2k's stack and is declared before the
// stream, so the stream is destroyed first.
struct Source {
    const QByteArray* bytes;
    OPJ_OFF_T pos = 0;
};

// Copies at most n bytes from the cursor and advances it.
OPJ_SIZE_T read_fn(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    const OPJ_OFF_T left = OPJ_OFF_T(s->bytes->size()) - s->pos;
    // OpenJPEG treats (OPJ_SIZE_T)-1 as end of stream, so it is returned once nothing is left.
    if (left <= 0) return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T take = std::min<OPJ_SIZE_T>(n, OPJ_SIZE_T(left));
    std::memcpy(buffer, s->bytes->constData() + s->pos, take);
    s->pos += OPJ_OFF_T(take);
    return take;
}
// Moves by n within [0, size] and reports the distance actually moved. At pos 100 of 120 bytes,
// skipping 50 stops at 120 and returns 20.
OPJ_OFF_T skip_fn(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(s->pos + n, 0, OPJ_OFF_T(s->bytes->size()));
    const OPJ_OFF_T moved = target - s->pos;
    s->pos = target;
    return moved;
}
// Seeking exactly to the end is allowed; anything outside the buffer fails.
OPJ_BOOL seek_fn(OPJ_OFF_T pos, void* user) {
    auto* s = static_cast<Source*>(user);
    if (pos < 0 || pos > OPJ_OFF_T(s->bytes->size())) return OPJ_FALSE;
    s->pos = pos;
    return OPJ_TRUE;
}

struct CodecFree {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamFree {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageFree {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Only the first message is kept, since later ones usually follow from it.
void on_error(const char* msg, void* user) {
    auto* text = static_cast<QString*>(user);
    if (text->isEmpty()) *text = QString::fromUtf8(msg).trimmed();
}
void on_quiet(const char*, void*) {}

// Prefers the library's captured message; the Portuguese fallback is used only when OpenJPEG
// reported nothing.
[[noreturn]] void fail(const QString& error, const char* fallback) {
    throw LoadError(QStringLiteral("JPEG 2000: ") +
                    (error.isEmpty() ? QString::fromUtf8(fallback) : error));
}

std::uint8_t clamp8(int v) {
    return std::uint8_t(std::clamp(v, 0, 255));
}

}  // namespace

bool looks_like_j2k(const QByteArray& head) {
    return (head.size() >= 4 && std::memcmp(head.constData(), CODESTREAM, 4) == 0) ||
           (head.size() >= 12 && std::memcmp(head.constData(), JP2_BOX, 12) == 0);
}

SampleArray decode_j2k(const QByteArray& bytes) {
    if (!looks_like_j2k(bytes)) throw LoadError(QStringLiteral("não é JPEG 2000"));
    // Matching the start of the JP2 signature selects the JP2 container codec; otherwise the bytes
    // are decoded as a bare codestream.
    const bool jp2 = std::memcmp(bytes.constData(), JP2_BOX, 4) == 0;
    std::unique_ptr<opj_codec_t, CodecFree> codec(
        opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    QString error;
    // Handlers are set before setup so that errors from setup onward land in `error`. Warnings and
    // info messages are dropped.
    opj_set_error_handler(codec.get(), on_error, &error);
    opj_set_warning_handler(codec.get(), on_quiet, nullptr);
    opj_set_info_handler(codec.get(), on_quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params)) fail(error, "falha ao iniciar");

    Source source{&bytes};
    // A 64 KiB input stream. Passing nullptr as the free function leaves the Source to its own
    // scope.
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(1 << 16, OPJ_TRUE));
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(bytes.size()));
    opj_stream_set_read_function(stream.get(), read_fn);
    opj_stream_set_skip_function(stream.get(), skip_fn);
    opj_stream_set_seek_function(stream.get(), seek_fn);

    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) fail(error, "cabeçalho inválido");
    // The header call allocates the image, which is owned from here so every later fail() releases
    // it.
    std::unique_ptr<opj_image_t, ImageFree> image(raw);
    const std::size_t w = image->x1 - image->x0, h = image->y1 - image->y0;
    // w and h are computed first, but they are used only once these bounds hold.
    if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
        fail(error, "tamanho inválido");
    // Size check before anything is decoded: OpenJPEG allocates every component in full.
    SampleArray::check_size(w, h, image->numcomps, SampleType::Int32);
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        fail(error, "dados danificados");

    // Components beyond the fourth are ignored.
    const std::size_t c = std::min<std::size_t>(image->numcomps, 4);
    int precision = 0;
    bool is_signed = false;
    // Every used component must have data, nonzero sampling and size, and a precision of 1-31
    // bits. The maximum precision and any signed component decide the output type.
    for (std::size_t k = 0; k < c; ++k) {
        const opj_image_comp_t& comp = image->comps[k];
        if (!comp.data || comp.dx == 0 || comp.dy == 0 || comp.w == 0 || comp.h == 0)
            fail(error, "componente vazio");
        if (comp.prec == 0 || comp.prec > 31) fail(error, "precisão inválida");
        precision = std::max(precision, int(comp.prec));
        is_signed = is_signed || comp.sgnd;
    }
    // Each output sample comes from its component, subsampled components by nearest neighbour.
    auto sample = [&](std::size_t k, std::size_t x, std::size_t y) {
        const opj_image_comp_t& comp = image->comps[k];
        // Image coordinates are divided by the component's sampling step and clamped to its grid.
        // With x0 = 0, comp.x0 = 0 and dx = 2, output column 5 reads component column 2.
        const std::size_t cx =
            std::min<std::size_t>((x + image->x0) / comp.dx - comp.x0, comp.w - 1);
        const std::size_t cy =
            std::min<std::size_t>((y + image->y0) / comp.dy - comp.y0, comp.h - 1);
        return comp.data[cy * comp.w + cx];
    };
    // The colour conversion is applied only to unsigned data of at most 8 bits with at least three
    // components; other sYCC images keep their raw components.
    const bool sycc =
        image->color_space == OPJ_CLRSPC_SYCC && c >= 3 && precision <= 8 && !is_signed;
    const SampleType type = is_signed ? (precision <= 16 ? SampleType::Int16 : SampleType::Int32)
                            : precision <= 8 ? SampleType::UInt8
                                             : SampleType::UInt16;
    SampleArray out = c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = (y * w + x) * c;
            if (sycc) {
                // Chroma is centred on 128 and converted with the BT.601 full-range coefficients.
                // Y=100 with Cb=Cr=128 gives grey 100,100,100.
                const int Y = sample(0, x, y), cb = sample(1, x, y) - 128,
                          cr = sample(2, x, y) - 128;
                auto* d = out.data<std::uint8_t>() + i;
                d[0] = clamp8(int(Y + 1.402 * cr));
                d[1] = clamp8(int(Y - 0.344136 * cb - 0.714136 * cr));
                d[2] = clamp8(int(Y + 1.772 * cb));
                // A fourth component passes through unconverted, clamped to 0-255.
                if (c == 4) d[3] = clamp8(sample(3, x, y));
                continue;
            }
            for (std::size_t k = 0; k < c; ++k) {
                const int v = sample(k, x, y);
                const int prec = int(image->comps[k].prec);
                switch (type) {
                    case SampleType::UInt8:
                        // Each component is scaled by its own precision, so it can differ from the
                        // maximum. A 4-bit value 15 gives 15*255/15 = 255, and 7 gives 119.
                        out.data<std::uint8_t>()[i + k] = std::uint8_t(
                            prec >= 8 ? clamp8(v) : clamp8(v) * 255 / ((1 << prec) - 1));
                        break;
                    case SampleType::UInt16: {
                        // Below 16 bits values are stretched with rounding: 12-bit 2048 gives
                        // (2048*65535+2047)/4095 = 32776. Above 16 bits the low bits are shifted
                        // off, so 20-bit 0xFFFFF gives 65535.
                        const std::int64_t max = (std::int64_t(1) << prec) - 1;
                        const std::int64_t cv = std::clamp<std::int64_t>(v, 0, max);
                        out.data<std::uint16_t>()[i + k] = std::uint16_t(
                            prec >= 16 ? cv >> (prec - 16) : (cv * 65535 + max / 2) / max);
                        break;
                    }
                    case SampleType::Int16:
                        // Signed data of up to 16 bits is clamped into int16. Wider signed data
                        // goes to int32 unchanged.
                        out.data<std::int16_t>()[i + k] =
                            std::int16_t(std::clamp(v, -32768, 32767));
                        break;
                    default:
                        out.data<std::int32_t>()[i + k] = v;
                        break;
                }
            }
        }
    }
    return out;
}

}  // namespace orvane::decoders
