// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include <QFile>

#include "decoders/array_image.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/color/color_management.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/prepare.h"
#include "decoders/psd/psd_composite_reader.h"

namespace orvane::decoders {
namespace {

// The layout the document stores, for the "Cores" row.
PixelLayout stored_layout(const PsdComposite& composite) {
    // PSD colour modes 1 and 8 both map to grey. Any mode not listed, including 3, falls to RGB or
    // RGBA according to alpha.
    switch (composite.mode) {
        case 0:
            return PixelLayout::Bilevel;
        case 1:
        case 8:
            return composite.alpha ? PixelLayout::GreyAlpha : PixelLayout::Grey8;
        case 2:
            return PixelLayout::Palette;
        case 4:
            return PixelLayout::CMYK;
        case 9:
            return PixelLayout::LAB;
        default:
            return composite.alpha ? PixelLayout::RGBA : PixelLayout::RGB;
    }
}

vips::VImage with_profile(vips::VImage image, const QByteArray& icc) {
    if (!icc.isEmpty()) {
        // The profile is set on a copy, so the image handed in keeps its own metadata. An empty
        // profile returns the image unchanged.
        image = image.copy();
        vips_image_set_blob_copy(image.get_image(), "icc-profile-data", icc.constData(),
                                 static_cast<size_t>(icc.size()));
    }
    return image;
}

vips::VImage from_array(const SampleArray& array, VipsInterpretation interpretation) {
    const auto& shape = array.shape();
    const int height = int(shape[0]);
    const int width = int(shape[1]);
    // Shape is height, width and optional bands, and the data is read as 8-bit samples.
    const int bands = shape.size() > 2 ? int(shape[2]) : 1;
    return vips_image_from_pixels(array.data<std::uint8_t>(), array.byte_size(), width, height,
                                  bands, VIPS_FORMAT_UCHAR, interpretation);
}

// The composite as a codec image that carries the document's profile: CMYK as ink when the
// profile can turn it into colour, else the composed 8-bit pixels.
CodecImage codec_image(const PsdComposite& composite, const DecodeOptions& options) {
    // The ink path is taken only when the reader produced CMYK ink samples. Otherwise it goes
    // straight to the composed pixels.
    if (!composite.cmyk_ink.empty()) {
        const vips::VImage ink = from_array(composite.cmyk_ink, VIPS_INTERPRETATION_CMYK);
        // Only the first four ink bands get the profile, so a fifth (alpha) band stays out of the
        // colour conversion.
        CodecImage cmyk = CodecImage::from_vips(
            with_profile(ink.extract_band(0, vips::VImage::option()->set("n", 4)), composite.icc),
            QStringLiteral("PSD"));
        // The image is shrunk before the profile is applied, so the conversion works on the
        // smaller image.
        if (options.max_side > 0) cmyk = shrink_to_side(cmyk, options.max_side);
        const CodecImage rgb = options.apply_icc ? apply_icc(cmyk) : cmyk;
        // Three bands means the conversion produced RGB. With apply_icc off, or a profile that
        // gave no RGB, four bands remain and control falls through to the composed pixels.
        if (rgb.image().bands() == 3) {
            vips::VImage out = rgb.image();
            if (ink.bands() == 5) {
                vips::VImage alpha = ink.extract_band(4);
                // Alpha comes from the unshrunk ink. When the colour was shrunk, alpha is shrunk
                // to the same side; with max_side 2000, 8000×6000 ink gives colour and alpha both
                // at 2000×1500.
                if (alpha.width() != out.width() || alpha.height() != out.height())
                    alpha = shrink_to_side(CodecImage::from_vips(alpha), options.max_side).image();
                out = out.bandjoin(alpha);
            }
            return CodecImage::from_vips(out, QStringLiteral("PSD"));
        }
        // The profile could not serve: the composed pixels, converted without it.
    }
    const SampleArray& pixels = composite.pixels;
    // One or two bands (grey, grey with alpha) are read as B_W, and more as sRGB.
    const int bands = pixels.shape().size() > 2 ? int(pixels.shape()[2]) : 1;
    const vips::VImage image =
        from_array(pixels, bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
    // In modes 4 and 9 the document's profile describes CMYK or Lab data. These composed pixels
    // are grey or sRGB, so that profile is left off them.
    const bool profile_fits = composite.mode != 4 && composite.mode != 9;
    return CodecImage::from_vips(with_profile(image, profile_fits ? composite.icc : QByteArray()),
                                 QStringLiteral("PSD"));
}

}  // namespace

void load_psd_composite(Decoded& record, const DecodeOptions& options) {
    QFile file(record.path);
    // The open failure's own text becomes the load error.
    if (!file.open(QIODevice::ReadOnly)) throw LoadError(file.errorString());
    PsdComposite composite = read_psd_composite(file);
    file.close();

    try {
        const CodecImage image = codec_image(composite, options);
        // The composite's arrays are dropped once the codec image exists, before the frame is
        // prepared.
        composite.pixels = SampleArray();
        composite.cmyk_ink = SampleArray();
        record.frames = {prepare(image, options, record, false)};
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
    record.format_name =
        composite.psb ? QStringLiteral("Photoshop (PSB)") : QStringLiteral("Photoshop (PSD)");
    // Only ever set, never cleared, so a reduced mark already on the record stays.
    if (composite.reduced) record.reduced = true;
    // The document's own size is reported, even when the shown frame was shrunk.
    record.width = composite.width;
    record.height = composite.height;
    // The colour rows describe the stored layout and profile, not the converted frame, with the
    // bit depth added as one more row.
    InfoRows rows = colour_rows(stored_layout(composite), composite.icc);
    rows.emplace_back(QStringLiteral("Profundidade"),
                      QStringLiteral("%1 bits por canal").arg(composite.depth));
    file_section(record, rows);
}

}  // namespace orvane::decoders
