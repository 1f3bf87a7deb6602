#include "decoders/codec_set/jxr_native.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// jxrlib's headers define many short macros; keep them to this file.
#include <JXRGlue.h>
#include <JXRMeta.h>

#include "decoders/codec_set/band_reducer.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("JPEG XR: ") + QString::fromUtf8(what));
}

void check(ERR err, const char* what) {
    if (Failed(err)) fail(what);
}

struct Stream {
    WMPStream* ws = nullptr;
    ~Stream() {
        if (ws) ws->Close(&ws);
    }
};
struct Decoder {
    PKImageDecode* pid = nullptr;
    ~Decoder() {
        if (pid) pid->Release(&pid);
    }
};
struct Converter {
    PKFormatConverter* pfc = nullptr;
    ~Converter() {
        if (pfc) pfc->Release(&pfc);
    }
};

// jxrlib asserts (and so aborts the process) on some container values it dislikes: an orientation
// out of range, descriptive metadata of an unexpected type. We need none of them, so every entry
// but the pixel format, the sizes, the resolutions and the data offsets is rewritten into the
// compression tag, which jxrlib ignores. Also checks the directory itself lies inside the file.
void keep_image_entries(std::vector<U8>& data) {
    auto u16 = [&](std::size_t at) { return std::uint16_t(data[at] | (data[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8) |
               (std::uint32_t(data[at + 2]) << 16) | (std::uint32_t(data[at + 3]) << 24);
    };
    if (data.size() < 8 || data[3] > 1) fail("cabeçalho inválido");
    const std::size_t directory = u32(4);
    if (directory > data.size() - 2) fail("arquivo truncado");
    const std::size_t entries = u16(directory);
    if (entries == 0 || entries * 12 > data.size() - directory - 2) fail("diretório inválido");
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = directory + 2 + 12 * i;
        switch (u16(at)) {
            case WMP_tagPixelFormat:
            case WMP_tagImageWidth:
            case WMP_tagImageHeight:
            case WMP_tagWidthResolution:
            case WMP_tagHeightResolution:
            case WMP_tagImageOffset:
            case WMP_tagImageByteCount:
            case WMP_tagAlphaOffset:
            case WMP_tagAlphaByteCount:
                break;
            default:
                data[at] = WMP_tagCompression & 0xff;
                data[at + 1] = WMP_tagCompression >> 8;
        }
    }
}

int bits_of(BITDEPTH_BITS depth) {
    switch (depth) {
        case BD_1:
            return 1;
        case BD_8:
            return 8;
        case BD_16:
        case BD_16F:
            return 16;
        case BD_32F:
            return 32;
        default:
            return 0;
    }
}

// One decoded row to `channels` samples of each pixel (of `units` samples), blue and red swapped
// when the layout is BGR.
template <typename T>
void unpack_row(const U8* row, T* dst, std::size_t w, std::size_t units, std::size_t channels,
                bool bgr) {
    const T* in = reinterpret_cast<const T*>(row);
    if (units == channels && !bgr) {
        std::memcpy(dst, in, w * units * sizeof(T));
        return;
    }
    for (std::size_t x = 0; x < w; ++x) {
        const T* p = in + x * units;
        for (std::size_t c = 0; c < channels; ++c) {
            std::size_t k = c;
            if (bgr && channels >= 3 && c < 3) k = 2 - c;
            *dst++ = p[k];
        }
    }
}

// Decoded rows are asked of jxrlib in bands of whole macroblock rows of about this many bytes.
constexpr std::size_t BAND_BYTES = std::size_t(8) << 20;

// How the decoded rows become samples of the array.
enum class RowKind { Converted, Bilevel, Cmyk, Eight, Sixteen, Half, Float };

struct Layout {
    RowKind kind;
    std::size_t units;     // samples per decoded pixel
    std::size_t channels;  // samples per pixel of the array
    bool bgr;
    SampleType type;
};

void unpack_into(const Layout& l, const U8* row, std::size_t w, bool reducing, std::byte* out) {
    switch (l.kind) {
        case RowKind::Converted:
        case RowKind::Eight:
            unpack_row(row, reinterpret_cast<std::uint8_t*>(out), w, l.units, l.channels, l.bgr);
            return;
        case RowKind::Bilevel: {
            // Averaged as grey when the image is reduced.
            const U8 one = reducing ? 255 : 1;
            auto* dst = reinterpret_cast<std::uint8_t*>(out);
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? one : 0;
            return;
        }
        case RowKind::Cmyk: {
            // Ink amounts to RGB without a profile.
            auto* dst = reinterpret_cast<std::uint8_t*>(out);
            for (std::size_t x = 0; x < w; ++x) {
                const U8* p = row + x * l.units;
                const unsigned k = 255u - p[3];
                for (int c = 0; c < 3; ++c) *dst++ = std::uint8_t((255u - p[c]) * k / 255u);
            }
            return;
        }
        case RowKind::Sixteen:
            unpack_row(row, reinterpret_cast<std::uint16_t*>(out), w, l.units, l.channels, l.bgr);
            return;
        case RowKind::Half:
            if (!reducing) {
                unpack_row(row, reinterpret_cast<std::uint16_t*>(out), w, l.units, l.channels,
                           l.bgr);
                return;
            } else {
                // Half floats are averaged as single ones.
                std::vector<std::uint16_t> halves(w * l.channels);
                unpack_row(row, halves.data(), w, l.units, l.channels, l.bgr);
                auto* dst = reinterpret_cast<float*>(out);
                for (std::size_t i = 0; i < halves.size(); ++i) dst[i] = half_to_float(halves[i]);
                return;
            }
        case RowKind::Float:
            unpack_row(row, reinterpret_cast<float*>(out), w, l.units, l.channels, l.bgr);
            return;
    }
}

// Above the limit the image is decoded reduced: jxrlib makes 1/4 and 1/16 of the size straight
// from its low-pass bands (its 1/2 and 1/8 only drop pixels of a larger decode of the whole
// image), and block averaging does the rest.
struct Reduction {
    std::size_t scale;  // jxrlib's: 1, 4 or 16
    int rest;           // the block averaging's factor after it
};

Reduction plan_reduction(std::size_t w, std::size_t h, int factor, std::uint64_t max_pixels) {
    if (factor == 1) return {1, 1};
    for (std::size_t scale : {std::size_t(16), std::size_t(4)}) {
        if (scale > std::size_t(factor)) continue;
        const int rest =
            reduction_factor((w + scale - 1) / scale, (h + scale - 1) / scale, max_pixels);
        // Exact when the scale divides the factor; a result up to a quarter smaller is still
        // worth not decoding every pixel of the image.
        if (scale * std::size_t(rest) * 4 <= std::size_t(factor) * 5) return {scale, rest};
    }
    return {1, factor};
}

}  // namespace

SampleArray decode_jxr_in_process(const QByteArray& bytes, std::uint64_t max_pixels) {
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "II\xbc", 3) != 0) fail("não é JPEG XR");
    if (max_pixels == 0) fail("limite de pixels inválido");
    // jxrlib reads through a non-const pointer; give it its own copy.
    std::vector<U8> data(bytes.begin(), bytes.end());
    keep_image_entries(data);
    Stream stream;
    check(CreateWS_Memory(&stream.ws, data.data(), data.size()), "falha ao abrir");
    Decoder decoder;
    check(PKImageDecode_Create_WMP(&decoder.pid), "falha ao criar o decodificador");
    check(decoder.pid->Initialize(decoder.pid, stream.ws), "cabeçalho inválido");
    decoder.pid->WMP.wmiSCP.uAlphaMode = decoder.pid->WMP.bHasAlpha ? 2 : 0;

    PKPixelFormatGUID format;
    check(decoder.pid->GetPixelFormat(decoder.pid, &format), "formato de pixel inválido");
    I32 width = 0, height = 0;
    check(decoder.pid->GetSize(decoder.pid, &width, &height), "tamanho inválido");
    if (width <= 0 || height <= 0) fail("tamanho inválido");
    // The pixels are decoded as stored: the container's rotation entry was dropped above, and a
    // rotation is display metadata, like EXIF orientation.
    decoder.pid->WMP.wmiI.oOrientation = O_NONE;
    const std::size_t w = std::size_t(width), h = std::size_t(height);

    const int factor = reduction_factor(w, h, max_pixels);
    const Reduction plan = plan_reduction(w, h, factor, max_pixels);
    const std::size_t scale = plan.scale;
    const int rest = plan.rest;
    const bool reducing = factor > 1;
    const std::size_t dw = (w + scale - 1) / scale, dh = (h + scale - 1) / scale;
    if (scale > 1) {
        decoder.pid->WMP.wmiI.cThumbnailWidth = dw;
        decoder.pid->WMP.wmiI.cThumbnailHeight = dh;
        decoder.pid->WMP.wmiI.cROILeftX = 0;
        decoder.pid->WMP.wmiI.cROITopY = 0;
        decoder.pid->WMP.wmiI.cROIWidth = dw;
        decoder.pid->WMP.wmiI.cROIHeight = dh;
        decoder.pid->WMP.wmiI.bSkipFlexbits = FALSE;
    }

    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    check(PixelFormatLookup(&info, LOOKUP_FORWARD), "formato de pixel desconhecido");
    const int bits = bits_of(info.bdBitDepth);
    const bool cmyk = info.cfColorFormat == CMYK && info.bdBitDepth == BD_8 && info.cChannel >= 4;
    const bool native = bits != 0 && bits > 0 && info.cbitUnit % unsigned(bits) == 0 &&
                        info.cChannel >= 1 && info.cChannel <= 4 &&
                        (info.cfColorFormat == Y_ONLY || info.cfColorFormat == CF_RGB || cmyk);
    // A band of decoded rows, and the array itself, must fit the limits.
    SampleArray::check_size(dw, 16, 4, SampleType::Float32);
    if (!reducing) SampleArray::check_size(w, h, 4, SampleType::Float32);

    Converter converter;
    std::size_t unit_bits = info.cbitUnit;
    Layout layout{};
    if (!native) {
        // Packed and fixed-point layouts: let jxrlib convert them to 8-bit RGB(A).
        const bool alpha = (info.grBit & PK_pixfmtHasAlpha) != 0;
        check(PKCodecFactory_CreateFormatConverter(&converter.pfc), "falha ao converter");
        check(converter.pfc->Initialize(
                  converter.pfc, decoder.pid, nullptr,
                  alpha ? GUID_PKPixelFormat32bppRGBA : GUID_PKPixelFormat24bppRGB),
              "formato de pixel não suportado");
        unit_bits = alpha ? 32 : 24;
        layout = {RowKind::Converted, unit_bits / 8, unit_bits / 8, false, SampleType::UInt8};
    } else {
        const bool bgr = (info.grBit & PK_pixfmtBGR) != 0;
        const std::size_t units = info.cbitUnit / std::size_t(bits);
        // Padded layouts (RGB in 64 bits and the like) report a fourth channel that holds no
        // alpha.
        const std::size_t c =
            (info.cChannel == 4 && !(info.grBit & PK_pixfmtHasAlpha)) ? 3 : info.cChannel;
        if (bits == 1)
            layout = {RowKind::Bilevel, 1, 1, false,
                      reducing ? SampleType::UInt8 : SampleType::Bool};
        else if (cmyk)
            layout = {RowKind::Cmyk, units, 3, false, SampleType::UInt8};
        else if (info.bdBitDepth == BD_8)
            layout = {RowKind::Eight, units, c, bgr, SampleType::UInt8};
        else if (info.bdBitDepth == BD_16)
            layout = {RowKind::Sixteen, units, c, bgr, SampleType::UInt16};
        else if (info.bdBitDepth == BD_16F)
            layout = {RowKind::Half, units, c, bgr,
                      reducing ? SampleType::Float32 : SampleType::Float16};
        else
            layout = {RowKind::Float, units, c, bgr, SampleType::Float32};
    }

    BandReducer reducer(dw, dh, layout.channels, layout.type, rest);
    // Rows padded to 16 bytes; jxrlib is asked for whole macroblock rows (16 at full size) at a
    // time and keeps its place between the calls.
    const std::size_t stride = ((dw * unit_bits + 7) / 8 + 15) & ~std::size_t(15);
    const std::size_t band_rows = (std::max<std::size_t>)(1, BAND_BYTES / (stride * 16)) * 16;
    std::vector<U8> buffer(stride * (std::min)(band_rows, (dh + 15) & ~std::size_t(15)));
    for (std::size_t top = 0; top < dh; top += band_rows) {
        const std::size_t rows = (std::min)(band_rows, dh - top);
        PKRect rect = {0, I32(top), I32(dw), I32(rows)};
        if (converter.pfc)
            check(converter.pfc->Copy(converter.pfc, &rect, buffer.data(), U32(stride)),
                  "dados danificados");
        else
            check(decoder.pid->Copy(decoder.pid, &rect, buffer.data(), U32(stride)),
                  "dados danificados");
        for (std::size_t y = 0; y < rows; ++y) {
            unpack_into(layout, buffer.data() + y * stride, dw, reducing, reducer.row());
            reducer.push();
        }
    }
    SampleArray out = reducer.take();
    if (reducing) out.set_original_size(w, h);
    return out;
}

}  // namespace orvane::decoders
