#include "decoders/codec_set/jls_decoder.h"

#include <memory>
#include <vector>

#include <charls/charls.h>

#include "decoders/codec_set/bit_depth.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

struct DecoderDeleter {
    void operator()(charls_jpegls_decoder* d) const { charls_jpegls_decoder_destroy(d); }
};
using DecoderHandle = std::unique_ptr<charls_jpegls_decoder, DecoderDeleter>;

void check(charls_jpegls_errc rc) {
    if (rc != charls::jpegls_errc::success)
        throw LoadError(QStringLiteral("JPEG-LS: ") +
                        QString::fromUtf8(charls_get_error_message(rc)));
}

template <typename T>
void fill(SampleArray& out, const std::vector<std::uint8_t>& buffer, std::size_t w, std::size_t h,
          std::size_t c, bool planar, int bits) {
    const T* src = reinterpret_cast<const T*>(buffer.data());
    T* dst = out.data<T>();
    if (planar && c > 1) {
        for (std::size_t k = 0; k < c; ++k)
            for (std::size_t i = 0; i < w * h; ++i) dst[i * c + k] = src[k * w * h + i];
    } else {
        std::copy(src, src + w * h * c, dst);
    }
    expand_bit_depth(dst, w * h * c, bits);
}

}  // namespace

SampleArray decode_jls(const QByteArray& bytes) {
    DecoderHandle decoder(charls_jpegls_decoder_create());
    if (!decoder) throw LoadError(QStringLiteral("JPEG-LS: memória insuficiente"));
    check(charls_jpegls_decoder_set_source_buffer(decoder.get(), bytes.constData(),
                                                  std::size_t(bytes.size())));
    check(charls_jpegls_decoder_read_header(decoder.get()));
    charls_frame_info info{};
    check(charls_jpegls_decoder_get_frame_info(decoder.get(), &info));
    charls_interleave_mode mode{};
    check(charls_jpegls_decoder_get_interleave_mode(decoder.get(), &mode));

    const std::size_t w = info.width, h = info.height, c = std::size_t(info.component_count);
    const bool wide = info.bits_per_sample > 8;
    const SampleType type = wide ? SampleType::UInt16 : SampleType::UInt8;
    SampleArray::check_size(w, h, c, type);
    std::size_t size = 0;
    check(charls_jpegls_decoder_get_destination_size(decoder.get(), 0, &size));
    if (size != w * h * c * sample_size(type))
        throw LoadError(QStringLiteral("JPEG-LS: tamanho inesperado"));
    std::vector<std::uint8_t> buffer(size);
    check(charls_jpegls_decoder_decode_to_buffer(decoder.get(), buffer.data(), size, 0));

    SampleArray out = c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
    const bool planar = mode == charls::interleave_mode::none;
    if (wide)
        fill<std::uint16_t>(out, buffer, w, h, c, planar, info.bits_per_sample);
    else
        fill<std::uint8_t>(out, buffer, w, h, c, planar, info.bits_per_sample);
    return out;
}

}  // namespace orvane::decoders
