/*
 * Decodes JPEG XL through libjxl's event loop, and jxl_needs_own_reader tells from the basic info
 * alone when libvips' reader would not do. Basic info fixes the size, channel count, sample depth
 * and pixel format. The colour encoding yields the ICC profile, set aside as the CMYK profile when
 * a black channel exists. Each frame header sets the next frame's duration. Each buffer request
 * adds a frame, plus a black buffer for CMYK, and each full image converts or darkens that frame
 * and marks it complete. Decoding ends at success, on the first frame when asked, or once the
 * frame byte budget is passed.
 */
#include "decoders/codec/jxl_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include "decoders/codec/frame_budget.h"
#include "decoders/color/cmyk_samples.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("JPEG XL: %1").arg(QString::fromUtf8(what)));
}

int ticks_to_ms(std::uint32_t ticks, const JxlAnimationHeader& animation) {
    // A zero tick rate would divide by zero, so durations fall back to 0.
    if (animation.tps_numerator == 0) return 0;
    // Ticks per second are numerator / denominator. At 100/1, 5 ticks give 50 ms. Results above
    // 1e9 ms are clamped so the int cannot overflow.
    const double ms = double(ticks) * 1000.0 * double(animation.tps_denominator) /
                      double(animation.tps_numerator);
    return ms > 1e9 ? 1'000'000'000 : int(ms + 0.5);
}

// The index of the black extra channel of a CMYK picture, or -1.
int black_channel(JxlDecoder* decoder, const JxlBasicInfo& info) {
    for (uint32_t i = 0; i < info.num_extra_channels; ++i) {
        JxlExtraChannelInfo extra{};
        if (JxlDecoderGetExtraChannelInfo(decoder, i, &extra) == JXL_DEC_SUCCESS &&
            extra.type == JXL_CHANNEL_BLACK)
            return int(i);
    }
    return -1;
}

// Lays the black channel over the colour channels (their samples and black's alike run from
// full ink at 0 to none at the maximum), so that a CMYK picture without a usable CMYK profile
// still shows its blacks.
template <typename Sample>
void lay_black(std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& black,
               int channels, int colour_channels) {
    // 255 for 8-bit samples and 65535 for 16-bit ones.
    constexpr double MAX = double(std::numeric_limits<Sample>::max());
    auto* samples = reinterpret_cast<Sample*>(pixels.data());
    const auto* ink = reinterpret_cast<const Sample*>(black.data());
    // The black buffer holds one sample per pixel, so its length gives the pixel count.
    const std::size_t count = black.size() / sizeof(Sample);
    for (std::size_t p = 0; p < count; ++p)
        for (int c = 0; c < colour_channels; ++c) {
            Sample& v = samples[p * std::size_t(channels) + std::size_t(c)];
            // Scales each colour sample by black's share of the maximum. 8-bit v = 200 with ink
            // 128 gives 200 × 128 / 255 + 0.5 ≈ 100.9, stored as 100. Samples past
            // colour_channels, such as alpha, are left alone.
            v = Sample(double(v) * double(ink[p]) / MAX + 0.5);
        }
}

}  // namespace

bool looks_like_jxl(const QByteArray& head) {
    static const char container[] = "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A";
    // A bare codestream starts with two fixed bytes; the container form starts with a 12-byte
    // signature box.
    if (head.size() >= 2 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0x0A) return true;
    return head.size() >= 12 && std::memcmp(head.constData(), container, 12) == 0;
}

bool jxl_needs_own_reader(const QByteArray& head) {
    if (!looks_like_jxl(head)) return false;
    // Only the given head is fed in; if it ends before the basic info, the probe answers false.
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(head.constData()),
                           size_t(head.size())) != JXL_DEC_SUCCESS)
        return false;
    JxlBasicInfo info{};
    // libvips' reader shows neither a CMYK picture's black nor premultiplied alpha as such.
    return JxlDecoderProcessInput(decoder.get()) == JXL_DEC_BASIC_INFO &&
           JxlDecoderGetBasicInfo(decoder.get(), &info) == JXL_DEC_SUCCESS &&
           (info.have_animation || info.alpha_premultiplied ||
            info.num_color_channels + info.num_extra_channels > 4 ||
            black_channel(decoder.get(), info) >= 0);
}

FrameSet decode_jxl(const QByteArray& bytes, bool first_frame_only) {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder) fail("sem memória");
    // At most two worker threads, fewer if libjxl's default is lower.
    JxlThreadParallelRunnerPtr runner = JxlThreadParallelRunnerMake(
        nullptr, std::min<size_t>(2, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
        JXL_DEC_SUCCESS)
        fail("falha ao preparar o decodificador");
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE) !=
        JXL_DEC_SUCCESS)
        fail("falha ao preparar o decodificador");
    if (JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size())) != JXL_DEC_SUCCESS)
        fail("falha ao ler os dados");
    // Closing the input marks all data as given, so NEED_MORE_INPUT below can only mean a cut
    // file.
    JxlDecoderCloseInput(decoder.get());
    // Premultiplied pictures are handed on with straight alpha, as every other picture is.
    if (JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        fail("falha ao preparar o decodificador");

    FrameSet set;
    int black = -1;
    std::vector<std::uint8_t> black_samples;
    QByteArray cmyk_profile;
    JxlBasicInfo info{};
    // A placeholder format; basic info replaces its channel count and sample type before any
    // buffer is set.
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    int pending_duration = 0;
    std::size_t total = 0;
    bool have_info = false;
    std::size_t complete = 0;  // frames whose pixels are all written
    // A broken or cut stream keeps the whole frames decoded before the fault.
    auto keep_complete = [&]() -> bool {
        // Dropping frames past complete discards a frame whose buffer was set but never filled.
        set.frames.resize(complete);
        return complete > 0;
    };
    while (true) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        switch (status) {
            case JXL_DEC_ERROR:
                if (keep_complete()) return set;
                fail("dados inválidos");
            case JXL_DEC_NEED_MORE_INPUT:
                if (keep_complete()) return set;
                fail("arquivo truncado");
            case JXL_DEC_BASIC_INFO: {
                if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                    fail("cabeçalho inválido");
                have_info = true;
                set.width = int(info.xsize);
                set.height = int(info.ysize);
                // Only colour and one alpha are interleaved; black and other extra channels are
                // not part of the frame.
                set.channels = int(info.num_color_channels) + (info.alpha_bits > 0 ? 1 : 0);
                // Any depth above 8 bits is delivered as 16-bit samples.
                set.bits = info.bits_per_sample > 8 ? 16 : 8;
                set.animated = info.have_animation;
                format.num_channels = uint32_t(set.channels);
                format.data_type = set.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
                black = black_channel(decoder.get(), info);
                // A picture too large for the canvas limit is refused before any buffer is made.
                if (set.width <= 0 || set.height <= 0 || set.frame_bytes() > MAX_CANVAS_BYTES)
                    fail("imagem grande demais");
                break;
            }
            case JXL_DEC_COLOR_ENCODING: {
                size_t size = 0;
                // A CMYK profile turns the samples into sRGB here, once black is known.
                if (JxlDecoderGetICCProfileSize(decoder.get(), &format,
                                                JXL_COLOR_PROFILE_TARGET_DATA,
                                                &size) == JXL_DEC_SUCCESS &&
                    size > 0 && size < (64u << 20)) {
                    set.icc.resize(qsizetype(size));
                    if (JxlDecoderGetColorAsICCProfile(
                            decoder.get(), &format, JXL_COLOR_PROFILE_TARGET_DATA,
                            reinterpret_cast<uint8_t*>(set.icc.data()), size) != JXL_DEC_SUCCESS)
                        set.icc.clear();
                }
                // For CMYK the profile moves into cmyk_profile and set.icc takes the empty one,
                // since the frames end up as sRGB or plain darkened samples.
                if (black >= 0) std::swap(cmyk_profile, set.icc);
                break;
            }
            case JXL_DEC_FRAME: {
                JxlFrameHeader header{};
                // Reset on each frame, so still pictures and failed header reads get 0 ms.
                pending_duration = 0;
                if (info.have_animation &&
                    JxlDecoderGetFrameHeader(decoder.get(), &header) == JXL_DEC_SUCCESS)
                    pending_duration = ticks_to_ms(header.duration, info.animation);
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                if (!have_info) fail("cabeçalho ausente");
                size_t size = 0;
                // The requested buffer must match set.frame_bytes exactly, or the frame is
                // refused.
                if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) !=
                        JXL_DEC_SUCCESS ||
                    size != set.frame_bytes())
                    fail("tamanho de quadro inesperado");
                FrameSet::Frame frame;
                frame.pixels.resize(size);
                frame.duration_ms = pending_duration;
                // The frame is stored before its buffer is handed to libjxl. The pointer stays
                // valid when later push_backs move the Frame, because moving a vector keeps its
                // heap block.
                set.frames.push_back(std::move(frame));
                if (JxlDecoderSetImageOutBuffer(decoder.get(), &format,
                                                set.frames.back().pixels.data(),
                                                size) != JXL_DEC_SUCCESS)
                    fail("falha ao preparar o quadro");
                if (black >= 0) {
                    // Black is fetched as a single channel in the same sample type as the colour.
                    const JxlPixelFormat one{1, format.data_type, JXL_NATIVE_ENDIAN, 0};
                    if (JxlDecoderExtraChannelBufferSize(decoder.get(), &one, &size,
                                                         uint32_t(black)) != JXL_DEC_SUCCESS)
                        fail("falha ao preparar o quadro");
                    // One black buffer is reused for every frame and refilled each time.
                    black_samples.assign(size, 0);
                    if (JxlDecoderSetExtraChannelBuffer(decoder.get(), &one, black_samples.data(),
                                                        size, uint32_t(black)) != JXL_DEC_SUCCESS)
                        fail("falha ao preparar o quadro");
                }
                break;
            }
            case JXL_DEC_FULL_IMAGE:
                // The CMYK profile path comes first; lay_black is the fallback when cmyk_to_srgb
                // returns false.
                if (black >= 0 && !set.frames.empty() &&
                    !cmyk_to_srgb(set.frames.back().pixels, black_samples, set.channels, set.bits,
                                  cmyk_profile)) {
                    const int colour = int(info.num_color_channels);
                    if (set.bits == 16)
                        lay_black<std::uint16_t>(set.frames.back().pixels, black_samples,
                                                 set.channels, colour);
                    else
                        lay_black<std::uint8_t>(set.frames.back().pixels, black_samples,
                                                set.channels, colour);
                }
                complete = set.frames.size();
                total += set.frame_bytes();
                // The frame that pushes the total past the budget is still kept.
                if (first_frame_only || total > FRAME_BYTES_BUDGET) return set;
                break;
            case JXL_DEC_SUCCESS:
                // A stream that ends without a single complete frame fails.
                if (!keep_complete()) fail("nenhum quadro");
                return set;
            // Any other event is ignored, and the loop asks libjxl for the next one.
            default:
                break;
        }
    }
}

}  // namespace orvane::decoders
