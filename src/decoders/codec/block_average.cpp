/*
 * Builds a lazy libvips image whose pixels are factor x factor block averages of its input.
 * shrink_blocks sets up the output header and hands libvips the generate callback. generate
 * switches on the sample format, picks a sum type wide enough for one block, and fills the asked
 * rectangle strip by strip with block_sums::average_row. Formats this code cannot average go to
 * libvips' shrink.
 */
#include "decoders/codec/block_average.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "decoders/codec/block_sums.h"

namespace orvane::decoders {
namespace {

// Input rows asked for at once stay below this many bytes (at least one block row).
constexpr std::size_t STRIP_BYTES = std::size_t(16) << 20;

// The shrink factor and the input's full size and band count, read by every generate call.
struct Shape {
    int factor;
    int in_width;
    int in_height;
    int bands;
};

template <typename T, typename S>
int generate_as(VipsRegion* out, VipsRegion* in, const Shape& s) {
    const VipsRect& r = out->valid;
    const std::size_t row_bytes =
        std::size_t(r.width) * std::size_t(s.factor) * std::size_t(s.bands) * sizeof(T);
    // Output rows per strip. For 256 output pixels, factor 4 and 3 uchar bands, one input row is
    // 3072 bytes and a block row is 12,288 bytes, so each strip is 1365 output rows. Very wide
    // rows still get one output row.
    const int per_strip = int(std::max<std::size_t>(
        1, STRIP_BYTES / std::max<std::size_t>(1, row_bytes * std::size_t(s.factor))));
    std::vector<S> column;
    for (int top = r.top; top < r.top + r.height; top += per_strip) {
        const int out_rows = std::min(per_strip, r.top + r.height - top);
        VipsRect want{r.left * s.factor, top * s.factor, r.width * s.factor, out_rows * s.factor};
        const VipsRect whole{0, 0, s.in_width, s.in_height};
        // The last blocks may pass the image edge, so the request is clipped to the input.
        vips_rect_intersectrect(&want, &whole, &want);
        if (vips_region_prepare(in, &want)) return -1;
        for (int y = top; y < top + out_rows; ++y) {
            const int first = y * s.factor;
            // The bottom block may have fewer than factor rows.
            const int rows = std::min(s.factor, s.in_height - first);
            const int in_left = r.left * s.factor;
            block_sums::average_row<T, S>(
                [in, in_left](int row) {
                    return reinterpret_cast<const T*>(VIPS_REGION_ADDR(in, in_left, row));
                },
                first, rows, s.in_width, s.bands, s.factor, r.left, r.width, column,
                reinterpret_cast<T*>(VIPS_REGION_ADDR(out, r.left, y)));
        }
    }
    return 0;
}

template <typename T>
int generate_for(VipsRegion* out, VipsRegion* in, const Shape& s) {
    // A block's sum must fit the narrow type: factor^2 x the largest sample.
    if (block_sums::narrow_fits<T>(s.factor))
        return generate_as<T, block_sums::NarrowSum<T>>(out, in, s);
    return generate_as<T, block_sums::Sum<T>>(out, in, s);
}

// libvips calls this per output region. `seq` is the input region made by vips_start_one, `a` is
// the input image and `b` holds the factor.
int generate(VipsRegion* out, void* seq, void* a, void* b, gboolean*) {
    auto* in = static_cast<VipsRegion*>(seq);
    const auto* image = static_cast<VipsImage*>(a);
    const Shape s{GPOINTER_TO_INT(b), image->Xsize, image->Ysize, image->Bands};
    switch (image->BandFmt) {
        case VIPS_FORMAT_UCHAR:
            return generate_for<std::uint8_t>(out, in, s);
        case VIPS_FORMAT_CHAR:
            return generate_for<std::int8_t>(out, in, s);
        case VIPS_FORMAT_USHORT:
            return generate_for<std::uint16_t>(out, in, s);
        case VIPS_FORMAT_SHORT:
            return generate_for<std::int16_t>(out, in, s);
        case VIPS_FORMAT_UINT:
            return generate_for<std::uint32_t>(out, in, s);
        case VIPS_FORMAT_INT:
            return generate_for<std::int32_t>(out, in, s);
        case VIPS_FORMAT_FLOAT:
            return generate_for<float>(out, in, s);
        case VIPS_FORMAT_DOUBLE:
            return generate_for<double>(out, in, s);
        default:
            vips_error("shrink_blocks", "%s", "formato de amostra sem média");
            return -1;
    }
}

// Complex samples and coded images go to libvips instead of this code.
bool averaged_here(const vips::VImage& image) {
    switch (image.format()) {
        case VIPS_FORMAT_COMPLEX:
        case VIPS_FORMAT_DPCOMPLEX:
        case VIPS_FORMAT_NOTSET:
            return false;
        default:
            return image.coding() == VIPS_CODING_NONE;
    }
}

}  // namespace

vips::VImage shrink_blocks(const vips::VImage& image, int factor) {
    // Factors of 1 or less return the input unchanged.
    if (factor <= 1) return image;
    if (!averaged_here(image))
        return image.shrink(factor, factor, vips::VImage::option()->set("ceil", true));
    VipsImage* in = image.get_image();
    VipsImage* out = vips_image_new();
    // The wrapper owns `out`, so the exceptions below free it.
    vips::VImage result(out, vips::STEAL);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr)) throw vips::VError();
    out->Xsize = (in->Xsize + factor - 1) / factor;
    out->Ysize = (in->Ysize + factor - 1) / factor;
    out->Xres = in->Xres / factor;
    out->Yres = in->Yres / factor;
    // The page metadata is removed because the input's page height no longer matches the shrunken
    // rows.
    vips_image_remove(out, VIPS_META_PAGE_HEIGHT);
    vips_image_remove(out, VIPS_META_N_PAGES);
    // The output holds the input for as long as it is computed.
    g_object_ref(in);
    // Attaches the extra reference to `out`, so `in` lives until `out` is freed.
    vips_object_local(out, in);
    if (vips_image_generate(out, vips_start_one, generate, vips_stop_one, in,
                            GINT_TO_POINTER(factor)))
        throw vips::VError();
    return result;
}

}  // namespace orvane::decoders
