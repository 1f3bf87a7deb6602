#include "decoders/codec_set/jxr_native.h"

#include <cstring>
#include <utility>
#include <vector>

// jxrlib's headers define many short macros; keep them to this file.
#include <JXRGlue.h>
#include <JXRMeta.h>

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

// Copies the decoded rows (stride bytes apart) into the array, keeping `channels` of `units`
// samples of each pixel and swapping blue and red when the layout is BGR.
template <typename T>
void unpack(const std::vector<U8>& buffer, std::size_t stride, SampleArray& out, std::size_t w,
            std::size_t h, std::size_t units, std::size_t channels, bool bgr) {
    T* dst = out.data<T>();
    for (std::size_t y = 0; y < h; ++y) {
        const T* row = reinterpret_cast<const T*>(buffer.data() + y * stride);
        for (std::size_t x = 0; x < w; ++x) {
            const T* p = row + x * units;
            for (std::size_t c = 0; c < channels; ++c) {
                std::size_t k = c;
                if (bgr && channels >= 3 && c < 3) k = 2 - c;
                *dst++ = p[k];
            }
        }
    }
}

SampleArray make_array(std::size_t h, std::size_t w, std::size_t c, SampleType type) {
    return c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
}

}  // namespace

SampleArray decode_jxr_in_process(const QByteArray& bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "II\xbc", 3) != 0) fail("não é JPEG XR");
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

    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    check(PixelFormatLookup(&info, LOOKUP_FORWARD), "formato de pixel desconhecido");
    const int bits = bits_of(info.bdBitDepth);
    const bool cmyk = info.cfColorFormat == CMYK && info.bdBitDepth == BD_8 && info.cChannel >= 4;
    const bool native = bits != 0 && bits > 0 && info.cbitUnit % unsigned(bits) == 0 &&
                        info.cChannel >= 1 && info.cChannel <= 4 &&
                        (info.cfColorFormat == Y_ONLY || info.cfColorFormat == CF_RGB || cmyk);
    SampleArray::check_size(w, h, 4, SampleType::Float32);

    Converter converter;
    std::size_t unit_bits = info.cbitUnit;
    if (!native) {
        // Packed and fixed-point layouts: let jxrlib convert them to 8-bit RGB(A).
        const bool alpha = (info.grBit & PK_pixfmtHasAlpha) != 0;
        check(PKCodecFactory_CreateFormatConverter(&converter.pfc), "falha ao converter");
        check(converter.pfc->Initialize(
                  converter.pfc, decoder.pid, nullptr,
                  alpha ? GUID_PKPixelFormat32bppRGBA : GUID_PKPixelFormat24bppRGB),
              "formato de pixel não suportado");
        unit_bits = alpha ? 32 : 24;
    }
    // Rows padded to 16 bytes and the height to whole macroblocks: jxrlib works in 16-row bands.
    const std::size_t stride = ((w * unit_bits + 7) / 8 + 15) & ~std::size_t(15);
    const std::size_t rows = (h + 15) & ~std::size_t(15);
    std::vector<U8> buffer(stride * rows);
    PKRect rect = {0, 0, width, height};
    if (converter.pfc)
        check(converter.pfc->Copy(converter.pfc, &rect, buffer.data(), U32(stride)),
              "dados danificados");
    else
        check(decoder.pid->Copy(decoder.pid, &rect, buffer.data(), U32(stride)),
              "dados danificados");

    if (!native) {
        const std::size_t c = unit_bits / 8;
        SampleArray out = make_array(h, w, c, SampleType::UInt8);
        unpack<std::uint8_t>(buffer, stride, out, w, h, c, c, false);
        return out;
    }
    const bool bgr = (info.grBit & PK_pixfmtBGR) != 0;
    const std::size_t units = info.cbitUnit / std::size_t(bits);
    if (bits == 1) {
        SampleArray out({h, w}, SampleType::Bool);
        std::uint8_t* dst = out.data<std::uint8_t>();
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                *dst++ = (buffer[y * stride + x / 8] >> (7 - x % 8)) & 1;
        return out;
    }
    if (cmyk) {
        // Ink amounts to RGB without a profile.
        SampleArray out({h, w, 3}, SampleType::UInt8);
        std::uint8_t* dst = out.data<std::uint8_t>();
        for (std::size_t y = 0; y < h; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                const U8* p = buffer.data() + y * stride + x * units;
                const unsigned k = 255u - p[3];
                for (int c = 0; c < 3; ++c) *dst++ = std::uint8_t((255u - p[c]) * k / 255u);
            }
        }
        return out;
    }
    // Padded layouts (RGB in 64 bits and the like) report a fourth channel that holds no alpha.
    const std::size_t c =
        (info.cChannel == 4 && !(info.grBit & PK_pixfmtHasAlpha)) ? 3 : info.cChannel;
    if (info.bdBitDepth == BD_8) {
        SampleArray out = make_array(h, w, c, SampleType::UInt8);
        unpack<std::uint8_t>(buffer, stride, out, w, h, units, c, bgr);
        return out;
    }
    if (info.bdBitDepth == BD_16) {
        SampleArray out = make_array(h, w, c, SampleType::UInt16);
        unpack<std::uint16_t>(buffer, stride, out, w, h, units, c, bgr);
        return out;
    }
    if (info.bdBitDepth == BD_16F) {
        SampleArray out = make_array(h, w, c, SampleType::Float16);
        unpack<std::uint16_t>(buffer, stride, out, w, h, units, c, bgr);
        return out;
    }
    SampleArray out = make_array(h, w, c, SampleType::Float32);
    unpack<float>(buffer, stride, out, w, h, units, c, bgr);
    return out;
}

}  // namespace orvane::decoders
