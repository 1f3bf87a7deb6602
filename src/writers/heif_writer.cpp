/*
 * Reads how a HEIF or AVIF file stores its primary picture and encodes new pixels back in that
 * form. heif_layout opens the file through libheif and collects the bit depth, the nclx colour
 * description, the ICC profile and the EXIF and XMP blocks; the chroma sampling is read from the
 * raw codec box instead. heif_bytes hands AV1 to avif_bytes; otherwise it brings the pixels to the
 * layout's depth with samples_at_depth, copies them into a libheif picture and encodes them as
 * HEVC with the layout's chroma, colour and metadata. Each libheif object is held by Owned, so
 * every early return or SaveError thrown by check frees it.
 */
#include "writers/heif_writer.h"

#include <cstring>
#include <memory>
#include <vector>

#include <QFile>

#include <libheif/heif.h>

#include "writers/atomic_replace.h"
#include "writers/avif_writer.h"

namespace orvane::viewer {

namespace {

// One overload per libheif pointer type, so a single deleter serves every Owned<T> and each object
// goes to its matching release call.
struct HeifFree {
    void operator()(heif_context* p) const { heif_context_free(p); }
    void operator()(const heif_image_handle* p) const { heif_image_handle_release(p); }
    void operator()(heif_image* p) const { heif_image_release(p); }
    void operator()(heif_encoder* p) const { heif_encoder_release(p); }
    void operator()(heif_encoding_options* p) const { heif_encoding_options_free(p); }
    void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, HeifFree>;

// A null message from libheif still gives a SaveError, with a fixed text.
void check(const heif_error& error) {
    if (error.code != heif_error_Ok)
        throw SaveError(QString::fromUtf8(error.message ? error.message : "falha do libheif"));
}

// The writer callback for heif_context_write: userdata is the QByteArray passed there, and each
// chunk the library hands over is appended to it in turn.
heif_error append(heif_context*, const void* data, size_t size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The chroma sampling as the codec configuration box states it (libheif tells it only through a
// decode that may convert): "hvcC" holds chroma_format_idc in its 17th byte, "av1C" the two
// subsampling flags in its third.
QString stored_chroma(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same answer as one with no recognised box.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("420");
    // Only the first 64 KiB are searched; a box further in is not found, and the result is then
    // "420".
    const QByteArray head = file.read(1 << 16);
    const qsizetype hevc = head.indexOf("hvcC");
    // The bound makes sure the byte read lies inside what was read. For example, a tag at offset
    // 100 reads the byte at 120. Masked to its two low bits, the value maps 3 to "444" and 2 to
    // "422"; 0 and 1 give "420".
    if (hevc >= 0 && hevc + 4 + 16 < head.size()) {
        const int idc = uchar(head[hevc + 4 + 16]) & 3;
        return idc == 3   ? QStringLiteral("444")
               : idc == 2 ? QStringLiteral("422")
                          : QStringLiteral("420");
    }
    // Only searched when no usable "hvcC" box was found.
    const qsizetype av1 = head.indexOf("av1C");
    if (av1 >= 0 && av1 + 4 + 2 < head.size()) {
        const int flags = uchar(head[av1 + 4 + 2]);
        // With the 0x08 flag clear the result is "444" whatever 0x04 holds; 0x08 set with 0x04
        // clear gives "422"; both set give "420".
        const bool x = flags & 0x08, y = flags & 0x04;
        return !x ? QStringLiteral("444") : !y ? QStringLiteral("422") : QStringLiteral("420");
    }
    return QStringLiteral("420");
}

}  // namespace

// Any failure to open the file or to reach its primary picture gives nothing. Once the picture is
// reached, a part that cannot be read is left at its default.
std::optional<HeifLayout> heif_layout(const QString& path) {
    Owned<heif_context> ctx(heif_context_alloc());
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw_handle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &raw_handle).code != heif_error_Ok)
        return std::nullopt;
    // Wrapped only after the call succeeds, so a handle that was never set is never released.
    Owned<const heif_image_handle> handle(raw_handle);
    HeifLayout layout;
    // A depth that libheif reports as below 8, or negative, is raised to 8.
    layout.bit_depth = std::max(8, heif_image_handle_get_luma_bits_per_pixel(handle.get()));
    layout.chroma = stored_chroma(path);
    heif_color_profile_nclx* raw_nclx = nullptr;
    // Without an nclx profile the colour stays empty, and heif_bytes then writes no nclx profile.
    if (heif_image_handle_get_nclx_color_profile(handle.get(), &raw_nclx).code == heif_error_Ok &&
        raw_nclx) {
        Owned<heif_color_profile_nclx> nclx(raw_nclx);
        layout.colour =
            HeifLayout::Colour{int(nclx->color_primaries), int(nclx->transfer_characteristics),
                               int(nclx->matrix_coefficients), nclx->full_range_flag != 0};
    }
    const size_t icc_size = heif_image_handle_get_raw_color_profile_size(handle.get());
    if (icc_size > 0) {
        layout.icc.resize(qsizetype(icc_size));
        // If the copy fails, the buffer is cleared so that no zero-filled profile is taken for the
        // real one.
        if (heif_image_handle_get_raw_color_profile(handle.get(), layout.icc.data()).code !=
            heif_error_Ok)
            layout.icc.clear();
    }
    // Called with no type filter, so blocks of every type are counted. A negative count leaves the
    // list empty.
    const int blocks = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
    std::vector<heif_item_id> ids(size_t(std::max(blocks, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, ids.data(), blocks);
    for (heif_item_id id : ids) {
        // A block that cannot be read is skipped, and the other blocks are still read.
        QByteArray data(qsizetype(heif_image_handle_get_metadata_size(handle.get(), id)), '\0');
        if (heif_image_handle_get_metadata(handle.get(), id, data.data()).code != heif_error_Ok)
            continue;
        const QByteArray type = heif_image_handle_get_metadata_type(handle.get(), id);
        const QByteArray content = heif_image_handle_get_metadata_content_type(handle.get(), id);
        if (type == "Exif" && data.size() > 4) {
            // Four bytes give the distance from their end to the TIFF header.
            const quint32 skip = (quint32(uchar(data[0])) << 24) | (quint32(uchar(data[1])) << 16) |
                                 (quint32(uchar(data[2])) << 8) | quint32(uchar(data[3]));
            // The offset must leave at least one byte after the four-byte prefix. For example, a
            // 10-byte block with offset 0 keeps its last 6 bytes; an offset of 6 or more drops the
            // block.
            if (skip < quint32(data.size() - 4)) layout.exif = data.mid(4 + qsizetype(skip));
        } else if (type == "mime" && content.startsWith("application/rdf+xml")) {
            layout.xmp = data;
        }
    }
    return layout;
}

// Grey images with one or two bands are turned into RGB, with 16-bit ones kept at 16 bits, and
// more than four bands are cut to four. So the result has 3 or 4 bands, and heif_bytes takes 4
// bands as alpha.
vips::VImage samples_at_depth(const vips::VImage& source, int bit_depth) {
    vips::VImage image = source;
    if (image.bands() < 3)
        image = image.colourspace(image.format() == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16
                                                                       : VIPS_INTERPRETATION_sRGB);
    if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    // 16-bit images hold deeper samples scaled up to 16 bits.
    if (bit_depth > 8) {
        // 8-bit samples are first moved to the 16-bit scale, so 255 becomes 65280.
        if (image.format() != VIPS_FORMAT_USHORT) image = (image.cast(VIPS_FORMAT_USHORT) << 8);
        // The samples are shifted down to bit_depth bits. For a depth of 10, 65535 >> 6 gives
        // 1023, and 65280 gives 1020.
        return (image >> (16 - bit_depth)).cast(VIPS_FORMAT_USHORT);
    }
    // Only the top byte of 16-bit samples is kept. Other formats are cast straight to 8 bits.
    if (image.format() == VIPS_FORMAT_USHORT) return (image >> 8).cast(VIPS_FORMAT_UCHAR);
    return image.format() == VIPS_FORMAT_UCHAR ? image : image.cast(VIPS_FORMAT_UCHAR);
}

QByteArray heif_bytes(const vips::VImage& source, bool av1, int quality, const HeifLayout& layout,
                      const QByteArray& exif, const QByteArray& xmp) {
    // AV1 goes to avif_bytes before any pixel work.
    if (av1) return avif_bytes(source, quality, layout, exif, xmp);
    const int depth = layout.bit_depth > 8 ? layout.bit_depth : 8;
    const vips::VImage image = samples_at_depth(source, depth);
    const bool alpha = image.bands() == 4;
    const int width = image.width(), height = image.height();
    // Deeper samples use the 16-bit little-endian interleaved layouts, which match the ushort
    // samples that samples_at_depth makes.
    const heif_chroma chroma =
        depth > 8
            ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
            : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* raw_image = nullptr;
    check(heif_image_create(width, height, heif_colorspace_RGB, chroma, &raw_image));
    Owned<heif_image> picture(raw_image);
    // The plane is declared at the layout's depth, so libheif reads each 16-bit word as holding
    // that many bits.
    check(heif_image_add_plane(picture.get(), heif_channel_interleaved, width, height, depth));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // The bytes of one tightly packed vips row, e.g. 300 for 100 RGB pixels at 8 bits. Rows are
    // copied one by one because the plane's stride may be wider.
    const size_t row = size / size_t(height);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + size_t(y) * size_t(stride),
                    static_cast<uint8_t*>(memory) + row * size_t(y), row);
    g_free(memory);
    if (!layout.icc.isEmpty())
        check(heif_image_set_raw_color_profile(picture.get(), "prof", layout.icc.constData(),
                                               size_t(layout.icc.size())));

    Owned<heif_context> ctx(heif_context_alloc());
    heif_encoder* raw_encoder = nullptr;
    check(heif_context_get_encoder_for_format(
        ctx.get(), av1 ? heif_compression_AV1 : heif_compression_HEVC, &raw_encoder));
    Owned<heif_encoder> encoder(raw_encoder);
    check(heif_encoder_set_lossy_quality(encoder.get(), quality));
    heif_encoder_set_parameter(encoder.get(), "chroma", layout.chroma.toLatin1().constData());

    // The encoding options only borrow the nclx profile, so nclx is declared outside the branch
    // and lives until the encode is done.
    Owned<heif_encoding_options> options(heif_encoding_options_alloc());
    options->save_alpha_channel = alpha;
    Owned<heif_color_profile_nclx> nclx;
    if (layout.colour) {
        nclx.reset(heif_nclx_color_profile_alloc());
        nclx->color_primaries = heif_color_primaries(layout.colour->primaries);
        nclx->transfer_characteristics = heif_transfer_characteristics(layout.colour->transfer);
        nclx->matrix_coefficients = heif_matrix_coefficients(layout.colour->matrix);
        nclx->full_range_flag = layout.colour->full_range;
        options->output_nclx_profile = nclx.get();
        // With an ICC profile as well, both colour boxes are written, so neither description is
        // lost.
        options->save_two_colr_boxes_when_ICC_and_nclx_available = !layout.icc.isEmpty();
    }
    heif_image_handle* raw_handle = nullptr;
    check(heif_context_encode_image(ctx.get(), picture.get(), encoder.get(), options.get(),
                                    &raw_handle));
    // The metadata is attached to the handle of the picture just encoded.
    Owned<const heif_image_handle> handle(raw_handle);
    if (!exif.isEmpty())
        check(heif_context_add_exif_metadata(ctx.get(), handle.get(), exif.constData(),
                                             int(exif.size())));
    if (!xmp.isEmpty())
        check(heif_context_add_XMP_metadata(ctx.get(), handle.get(), xmp.constData(),
                                            int(xmp.size())));
    QByteArray out;
    // Version 1 of the writer struct, so that the bytes are gathered in out through append.
    heif_writer writer{1, append};
    check(heif_context_write(ctx.get(), &writer, &out));
    return out;
}

}  // namespace orvane::viewer
