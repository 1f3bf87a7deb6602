#pragma once

namespace orvane::decoders {

// The pixel layouts the codec layer hands out, named by meaning.
enum class PixelLayout {
    Bilevel,            // "1"
    Grey8,              // "L"
    GreyAlpha,          // "LA"
    GreyPremultiplied,  // "La"
    Grey16,             // "I;16" (any byte order)
    Int32Grey,          // "I"
    FloatGrey,          // "F"
    Palette,            // "P"
    PaletteAlpha,       // "PA"
    RGB,                // "RGB"
    RGBA,               // "RGBA"
    RGBPremultiplied,   // "RGBa"
    RGBX,               // "RGBX"
    CMYK,               // "CMYK"
    YCbCr,              // "YCbCr"
    LAB,                // "LAB"
    HSV,                // "HSV"
    Other,              // anything wider (16-bit colour, float colour, many bands)
};

// The short layout name ("L", "RGBA", "I;16" ...), also the colour-transform cache key.
const char* layout_name(PixelLayout layout);

}  // namespace orvane::decoders
