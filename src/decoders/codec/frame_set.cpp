#include "decoders/codec/frame_set.h"

#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "decoders/codec/block_average.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/decode_budget.h"
#include "decoders/load_error.h"
#include "decoders/sample_array.h"

namespace orvane::decoders {

FrameSet frame_set_from_vips(vips::VImage image) {
    try {
        if (image.format() != VIPS_FORMAT_UCHAR) {
            image = image.colourspace(image.bands() >= 3 ? VIPS_INTERPRETATION_sRGB
                                                         : VIPS_INTERPRETATION_B_W);
            if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        }
        if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        FrameSet set;
        set.width = image.width();
        set.height = image.height();
        set.channels = image.bands();
        // Written straight into the frame, so that the pixels are held once.
        FrameSet::Frame frame;
        frame.pixels.resize(set.frame_bytes());
        VipsImage* target =
            vips_image_new_from_memory(frame.pixels.data(), frame.pixels.size(), set.width,
                                       set.height, set.channels, VIPS_FORMAT_UCHAR);
        if (!target) throw vips::VError();
        const vips::VImage wrapper(target, vips::STEAL);
        if (vips_image_write(image.get_image(), target)) throw vips::VError();
        set.frames.push_back(std::move(frame));
        return set;
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
}

FrameSet frame_set_from_buffer(const void* data, std::size_t size) {
    vips::VImage image = vips::VImage::new_from_buffer(data, size, "",
                                                       vips::VImage::option()
                                                           ->set("fail_on", VIPS_FAIL_ON_TRUNCATED)
                                                           ->set("access", VIPS_ACCESS_SEQUENTIAL));
    const auto width = std::uint64_t(image.width());
    const auto height = std::uint64_t(image.height());
    check_streamed_size(width, height);
    const int factor = reduction_factor(width, height);
    if (factor > 1) image = shrink_blocks(image, factor);
    // The frame is made in 8 bits, with up to four channels, and copied once.
    check_budget(std::uint64_t(image.width()), std::uint64_t(image.height()),
                 2 * std::uint64_t(std::min(image.bands(), 4)));
    return frame_set_from_vips(image);
}

namespace {

void free_pixels(VipsImage*, gpointer pixels) {
    g_free(pixels);
}

// The frames stacked in one buffer that the image owns; each frame's own pixels are released as
// soon as they are copied, so the animation is held once (plus one frame) on the way.
vips::VImage stacked_frames(FrameSet& set, std::size_t frame_bytes, VipsBandFormat format) {
    const std::size_t n = set.frames.size();
    void* buffer = g_try_malloc(frame_bytes * n);
    if (!buffer) throw LoadError(QStringLiteral("memória insuficiente"));
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(static_cast<std::uint8_t*>(buffer) + i * frame_bytes,
                    set.frames[i].pixels.data(), frame_bytes);
        std::vector<std::uint8_t>().swap(set.frames[i].pixels);
#ifdef __GLIBC__
        // Frames sit below the top of the heap, where a freed block is not handed back by
        // itself: without this the animation would be held twice until the last frame is copied.
        malloc_trim(0);
#endif
    }
    VipsImage* image = vips_image_new_from_memory(buffer, frame_bytes * n, set.width,
                                                  set.height * int(n), set.channels, format);
    if (!image) {
        g_free(buffer);
        throw LoadError(codec_error_text(vips::VError()));
    }
    g_signal_connect(image, "postclose", G_CALLBACK(free_pixels), buffer);
    return vips::VImage(image, vips::STEAL);
}

void free_vector(VipsImage*, gpointer pixels) {
    delete static_cast<std::vector<std::uint8_t>*>(pixels);
}

// One frame's pixels handed over to the image, which frees them when it closes.
vips::VImage adopted_frame(std::vector<std::uint8_t>&& pixels, int width, int height, int bands,
                           VipsBandFormat format) {
    auto* held = new std::vector<std::uint8_t>(std::move(pixels));
    VipsImage* image =
        vips_image_new_from_memory(held->data(), held->size(), width, height, bands, format);
    if (!image) {
        delete held;
        throw LoadError(codec_error_text(vips::VError()));
    }
    g_signal_connect(image, "postclose", G_CALLBACK(free_vector), held);
    return vips::VImage(image, vips::STEAL);
}

}  // namespace

vips::VImage frame_set_to_vips(FrameSet&& set) {
    const std::size_t n = set.frames.size();
    if (n == 0 || set.width <= 0 || set.height <= 0 || set.channels < 1 || set.channels > 4 ||
        (set.bits != 8 && set.bits != 16 && set.bits != 32))
        throw LoadError(QStringLiteral("imagem vazia"));
    const std::size_t frame_bytes = set.frame_bytes();
    for (const FrameSet::Frame& f : set.frames)
        if (f.pixels.size() != frame_bytes) throw LoadError(QStringLiteral("quadro incompleto"));
    const VipsBandFormat format = set.bits == 32   ? VIPS_FORMAT_FLOAT
                                  : set.bits == 16 ? VIPS_FORMAT_USHORT
                                                   : VIPS_FORMAT_UCHAR;

    vips::VImage image;
    if (n == 1) {
        image = adopted_frame(std::move(set.frames[0].pixels), set.width, set.height, set.channels,
                              format);
    } else {
        image = stacked_frames(set, frame_bytes, format);
    }
    const bool grey = set.channels <= 2;
    VipsInterpretation interpretation =
        set.bits == 16 ? (grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16)
                       : (grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
    // The image is fresh and ours alone: its metadata is set in place, so that it stays the
    // memory image itself (frames can then be shown straight from its buffer).
    image.get_image()->Type = interpretation;
    if (n > 1) {
        std::vector<int> delays;
        delays.reserve(n);
        for (const FrameSet::Frame& f : set.frames) delays.push_back(f.duration_ms);
        image.set("page-height", set.height);
        image.set("n-pages", int(n));
        image.set("delay", delays);
    }
    if (!set.icc.isEmpty())
        vips_image_set_blob_copy(image.get_image(), "icc-profile-data", set.icc.constData(),
                                 std::size_t(set.icc.size()));
    return image;
}

}  // namespace orvane::decoders
