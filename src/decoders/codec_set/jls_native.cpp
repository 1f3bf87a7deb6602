/*
 * Decodes JPEG-LS with CharLS inside the current process. The header gives the size, bit depth and
 * interleave mode, and the size is checked before the one whole-image buffer is allocated. Then
 * either fill copies that buffer into an array of full size, or reduce feeds it row by row to a
 * BandReducer when the image exceeds the display limit. Samples are interleaved by pixel, and
 * their bit depth is expanded before they are stored.
 */
#include "decoders/codec_set/jls_native.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <charls/charls.h>

#include "decoders/codec_set/band_reducer.h"
#include "decoders/codec_set/bit_depth.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

struct DecoderDeleter {
    void operator()(charls_jpegls_decoder* d) const { charls_jpegls_decoder_destroy(d); }
};
using DecoderHandle = std::unique_ptr<charls_jpegls_decoder, DecoderDeleter>;

// Any CharLS status other than success becomes a LoadError carrying CharLS's own message.
void check(charls_jpegls_errc rc) {
    if (rc != charls::jpegls_errc::success)
        throw LoadError(QStringLiteral("JPEG-LS: ") +
                        QString::fromUtf8(charls_get_error_message(rc)));
}

// Copies the decoded buffer into out, then expands each sample from `bits` to the container's
// range. With interleave mode none, CharLS stores whole planes one after another, so sample i of
// component k moves from src[k*w*h + i] to dst[i*c + k]. With 4 pixels and 3 components, component
// 2's second sample goes from src[9] to dst[5].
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

// An image above the display limit: decoded whole (CharLS has no row-by-row output), then each
// row interleaved and averaged down.
template <typename T>
SampleArray reduce(const std::vector<std::uint8_t>& buffer, std::size_t w, std::size_t h,
                   std::size_t c, bool planar, int bits, SampleType type) {
    // The reducer hands out one full-width row buffer at a time. The row is filled and expanded in
    // place, then push() hands it in, and take() returns the averaged result after the last row.
    const T* src = reinterpret_cast<const T*>(buffer.data());
    BandReducer reducer(w, h, c, type);
    for (std::size_t y = 0; y < h; ++y) {
        T* row = reinterpret_cast<T*>(reducer.row());
        if (planar && c > 1) {
            for (std::size_t k = 0; k < c; ++k)
                for (std::size_t x = 0; x < w; ++x) row[x * c + k] = src[(k * h + y) * w + x];
        } else {
            std::copy(src + y * w * c, src + (y + 1) * w * c, row);
        }
        // Bit depth is expanded before averaging, so reduced values use the same range as
        // unreduced ones.
        expand_bit_depth(row, w * c, bits);
        reducer.push();
    }
    return reducer.take();
}

}  // namespace

SampleArray decode_jls_in_process(const QByteArray& bytes) {
    DecoderHandle decoder(charls_jpegls_decoder_create());
    if (!decoder) throw LoadError(QStringLiteral("JPEG-LS: memória insuficiente"));
    // The source buffer must be set before the header is read, and the header before frame info or
    // the interleave mode are asked for.
    check(charls_jpegls_decoder_set_source_buffer(decoder.get(), bytes.constData(),
                                                  std::size_t(bytes.size())));
    check(charls_jpegls_decoder_read_header(decoder.get()));
    charls_frame_info info{};
    check(charls_jpegls_decoder_get_frame_info(decoder.get(), &info));
    charls_interleave_mode mode{};
    check(charls_jpegls_decoder_get_interleave_mode(decoder.get(), &mode));

    const std::size_t w = info.width, h = info.height, c = std::size_t(info.component_count);
    // More than 8 bits per sample means two-byte samples in CharLS's output and a uint16 array.
    const bool wide = info.bits_per_sample > 8;
    const SampleType type = wide ? SampleType::UInt16 : SampleType::UInt8;
    const bool reducing = reduction_factor(w, h) > 1;
    if (reducing) {
        // The whole decoded image is held once: it must fit the byte limit, and the reduced one
        // the array limits.
        const std::size_t f = std::size_t(reduction_factor(w, h));
        // Reduced dimensions round up: a width of 10000 with a factor of 3 gives 3334.
        SampleArray::check_size((w + f - 1) / f, (h + f - 1) / f, c, type);
        // The byte limit is tested by division so w*h*c*size cannot overflow. The c == 0 test
        // keeps the divisor nonzero.
        if (c == 0 || w * h > MAX_ARRAY_BYTES / (c * sample_size(type)))
            throw LoadError(QStringLiteral("imagem grande demais"));
    } else {
        SampleArray::check_size(w, h, c, type);
    }
    std::size_t size = 0;
    // A stride of 0 asks for tightly packed rows. That size must equal w*h*c samples, which is
    // what fill and reduce index into.
    check(charls_jpegls_decoder_get_destination_size(decoder.get(), 0, &size));
    if (size != w * h * c * sample_size(type))
        throw LoadError(QStringLiteral("JPEG-LS: tamanho inesperado"));
    std::vector<std::uint8_t> buffer(size);
    check(charls_jpegls_decoder_decode_to_buffer(decoder.get(), buffer.data(), size, 0));

    // Only interleave mode none stores planes; any other mode is treated as already
    // pixel-interleaved.
    const bool planar = mode == charls::interleave_mode::none;
    if (reducing) {
        return wide ? reduce<std::uint16_t>(buffer, w, h, c, planar, info.bits_per_sample, type)
                    : reduce<std::uint8_t>(buffer, w, h, c, planar, info.bits_per_sample, type);
    }
    SampleArray out = c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
    if (wide)
        fill<std::uint16_t>(out, buffer, w, h, c, planar, info.bits_per_sample);
    else
        fill<std::uint8_t>(out, buffer, w, h, c, planar, info.bits_per_sample);
    return out;
}

}  // namespace orvane::decoders
