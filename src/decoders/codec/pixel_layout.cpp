#include "decoders/codec/pixel_layout.h"

namespace orvane::decoders {

// Maps each PixelLayout to its short name, returning string literals, so the pointer stays valid
// for the whole program.
const char* layout_name(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Bilevel:
            return "1";
        case PixelLayout::Grey8:
            return "L";
        case PixelLayout::GreyAlpha:
            return "LA";
        case PixelLayout::GreyPremultiplied:
            return "La";
        case PixelLayout::Grey16:
            return "I;16";
        case PixelLayout::Int32Grey:
            return "I";
        case PixelLayout::FloatGrey:
            return "F";
        case PixelLayout::Palette:
            return "P";
        case PixelLayout::PaletteAlpha:
            return "PA";
        case PixelLayout::RGB:
            return "RGB";
        case PixelLayout::RGBA:
            return "RGBA";
        case PixelLayout::RGBPremultiplied:
            return "RGBa";
        case PixelLayout::RGBX:
            return "RGBX";
        case PixelLayout::CMYK:
            return "CMYK";
        case PixelLayout::YCbCr:
            return "YCbCr";
        case PixelLayout::LAB:
            return "LAB";
        case PixelLayout::HSV:
            return "HSV";
        case PixelLayout::Other:
            return "?";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer. The
    // switch names every enumerator, so a compiler can warn when one is added without a name.
    return "?";
}

}  // namespace orvane::decoders
