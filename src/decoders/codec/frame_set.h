#pragma once

#include <cstdint>
#include <vector>

// libvips before Qt: glib's headers use the word Qt defines as a keyword.
#include <vips/vips8>

#include <QByteArray>

namespace orvane::decoders {

// The frames of a decoded image: one for a still image, several for an animation. Every frame is a
// full canvas (disposal and blending already applied) of width x height pixels with `channels`
// interleaved samples per pixel, rows top to bottom without padding.
struct FrameSet {
    struct Frame {
        // 8-bit samples: width * height * channels bytes.
        // 16-bit samples: width * height * channels uint16 in native byte order (twice the bytes).
        // 32-bit samples: width * height * channels float in native byte order.
        std::vector<std::uint8_t> pixels;
        int duration_ms = 0;  // as stored in the file; 0 when it gives none
    };

    int width = 0;
    int height = 0;
    int channels = 4;       // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    int bits = 8;           // 8 or 16 per sample (unsigned), or 32 (float)
    bool animated = false;  // the file says the frames form an animation
    bool bilevel = false;   // the file stores one bit per pixel (shown as grey 0 / 255)
    bool palette = false;   // the file stores indexes into a colour table
    QByteArray icc;         // embedded ICC profile, empty when none
    std::vector<Frame> frames;

    std::size_t frame_bytes() const {
        return std::size_t(width) * std::size_t(height) * std::size_t(channels) * (bits / 8);
    }
    // Samples of frame i viewed as 16-bit values (only when bits == 16).
    const std::uint16_t* samples16(std::size_t i) const {
        return reinterpret_cast<const std::uint16_t*>(frames[i].pixels.data());
    }
};

// Reads a still libvips image as one 8-bit frame (grey, grey + alpha, RGB or RGBA); throws
// LoadError when libvips cannot decode it.
FrameSet frame_set_from_vips(vips::VImage image);

// Decodes an image file held in memory (a PNG inside an icon, say) as one 8-bit frame: read top
// to bottom once, reduced while reading when it declares more than the display limit, and refused
// before decoding when even the reduced frame would not fit in the decode budget. Throws LoadError
// or vips::VError.
FrameSet frame_set_from_buffer(const void* data, std::size_t size);

// Turns a frame set into one libvips image: frames stacked vertically, with "page-height",
// "n-pages" and "delay" (ms per frame, as stored) set when there is more than one frame, and the
// ICC profile attached. Interpretation B_W / sRGB (GREY16 / RGB16 for 16-bit samples).
// The frames' pixels are handed over (the set keeps its sizes, delays and profile).
vips::VImage frame_set_to_vips(FrameSet&& set);

}  // namespace orvane::decoders
