/*
 * Decodes a JPEG with libjpeg into its stored samples and rearranges them pixel by pixel for the
 * turn, then optionally runs them through a libvips edit. It encodes them again with the source's
 * parameters and copies its saved markers across. One error manager serves both the decoder and
 * the encoder, so any fatal libjpeg error jumps back through setjmp to a single cleanup path.
 */
#include "writers/jpeg_reencode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "decoders/codec/codec_image.h"
#include "writers/atomic_replace.h"

namespace orvane::viewer {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the codec's frame with the library's message kept.
struct ErrorManager {
    // pub is the first member, so the jpeg_error_mgr pointer that libjpeg hands back can be cast
    // to the whole ErrorManager.
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// The message is formatted into the manager's own buffer before the jump, because the cleanup path
// destroys the library state.
void error_exit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void no_output(j_common_ptr) {}

bool transposes(Turn turn) {
    return turn == Turn::Transpose || turn == Turn::Transverse || turn == Turn::Rot90 ||
           turn == Turn::Rot270;
}

// Where the pixel at (x, y) of the turned picture (w x h) comes from in the source (sw x sh).
void source_of(Turn turn, int x, int y, int sw, int sh, int& sx, int& sy) {
    switch (turn) {
        case Turn::None:
            sx = x;
            sy = y;
            break;
        case Turn::FlipH:
            sx = sw - 1 - x;
            sy = y;
            break;
        case Turn::FlipV:
            sx = x;
            sy = sh - 1 - y;
            break;
        case Turn::Transpose:
            sx = y;
            sy = x;
            break;
        case Turn::Transverse:
            sx = sw - 1 - y;
            sy = sh - 1 - x;
            break;
        // For a 4x2 source, Rot90 gives a 2x4 picture. Its top-left (0,0) takes source (0,1), the
        // source's bottom-left corner.
        case Turn::Rot90:
            sx = y;
            sy = sh - 1 - x;
            break;
        case Turn::Rot180:
            sx = sw - 1 - x;
            sy = sh - 1 - y;
            break;
        case Turn::Rot270:
            sx = sw - 1 - y;
            sy = x;
            break;
    }
}

// Three components, which are YCbCr as stored, are marked multiband rather than given an RGB
// interpretation.
VipsInterpretation samples_interpretation(int components) {
    if (components == 1) return VIPS_INTERPRETATION_B_W;
    if (components == 4) return VIPS_INTERPRETATION_CMYK;
    return VIPS_INTERPRETATION_MULTIBAND;
}

// The samples (w x h, comps interleaved) changed by edit; w and h take the new size.
void edit_samples(const PixelEdit& edit, std::vector<JSAMPLE>& samples, int& w, int& h, int comps) {
    const vips::VImage image =
        decoders::vips_image_from_pixels(samples.data(), samples.size(), w, h, comps,
                                         VIPS_FORMAT_UCHAR, samples_interpretation(comps));
    vips::VImage out = edit.apply(image);
    // The edit must keep the band count, because the encoder is set up with the source's
    // components.
    if (out.bands() != comps) throw SaveError(QStringLiteral("a edição mudou as cores da imagem"));
    if (out.format() != VIPS_FORMAT_UCHAR) out = out.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    // libvips hands over a newly allocated copy. It is copied into samples and then released with
    // g_free.
    void* memory = out.write_to_memory(&size);
    samples.assign(static_cast<JSAMPLE*>(memory), static_cast<JSAMPLE*>(memory) + size);
    g_free(memory);
    w = out.width();
    h = out.height();
}

}  // namespace

std::optional<QByteArray> reencode_jpeg(const QByteArray& jpeg, Turn turn, const PixelEdit& edit) {
    // Everything the jump may cross is made before it.
    jpeg_decompress_struct src{};
    jpeg_compress_struct dst{};
    ErrorManager err;
    std::vector<JSAMPLE> pixels, turned;
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // This is volatile so its value survives the longjmp. While it is true, a failure means the
    // source was unreadable; once it is false, a failure is an encoding error.
    volatile bool reading = true;

    // One error manager for both: a failure of either jumps back here.
    src.err = jpeg_std_error(&err.pub);
    dst.err = &err.pub;
    err.pub.error_exit = error_exit;
    err.pub.output_message = no_output;
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    // setjmp returns zero now. It returns again, with 1, from error_exit.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&dst);
        jpeg_destroy_decompress(&src);
        std::free(out);
        if (reading) return std::nullopt;
        throw SaveError(QString::fromLocal8Bit(err.message));
    }
    jpeg_mem_src(&src, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_save_markers(&src, JPEG_COM, 0xFFFF);
    // COM and all sixteen APPn segments are saved in full, up to 0xFFFF bytes, so they can be
    // written into the output.
    for (int m = 0; m < 16; ++m) jpeg_save_markers(&src, JPEG_APP0 + m, 0xFFFF);
    jpeg_read_header(&src, TRUE);
    // The samples as stored (YCbCr, CMYK, YCCK or grey): no colour conversion either way.
    src.out_color_space = src.jpeg_color_space;
    if (edit && edit.shrink > 1) {
        src.scale_num = 1;
        // Asks libjpeg to decode at 1/shrink scale; output_width and output_height below then give
        // the reduced size.
        src.scale_denom = unsigned(edit.shrink);
    }
    jpeg_start_decompress(&src);
    const int sw = int(src.output_width), sh = int(src.output_height);
    const int comps = src.output_components;
    pixels.resize(size_t(sw) * size_t(sh) * size_t(comps));
    while (src.output_scanline < src.output_height) {
        JSAMPROW row = pixels.data() + size_t(src.output_scanline) * size_t(sw) * size_t(comps);
        jpeg_read_scanlines(&src, &row, 1);
    }
    reading = false;

    // Transposing turns swap the sides. The sample count is unchanged, so turned has the same size
    // as pixels.
    int w = transposes(turn) ? sh : sw, h = transposes(turn) ? sw : sh;
    turned.resize(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = 0, sy = 0;
            source_of(turn, x, y, sw, sh, sx, sy);
            std::memcpy(&turned[(size_t(y) * size_t(w) + size_t(x)) * size_t(comps)],
                        &pixels[(size_t(sy) * size_t(sw) + size_t(sx)) * size_t(comps)],
                        size_t(comps));
        }
    if (edit) {
        try {
            edit_samples(edit, turned, w, h, comps);
        } catch (...) {
            jpeg_destroy_compress(&dst);
            jpeg_destroy_decompress(&src);
            throw;
        }
    }

    jpeg_mem_dest(&dst, &out, &out_size);
    // Tables, sampling factors, colour space and density of the source.
    jpeg_copy_critical_parameters(&src, &dst);
    dst.image_width = JDIMENSION(w);
    dst.image_height = JDIMENSION(h);
    // Makes libjpeg compute Huffman tables fitted to the new data.
    dst.optimize_coding = TRUE;
    if (src.progressive_mode) jpeg_simple_progression(&dst);
    jpeg_start_compress(&dst, TRUE);
    // libjpeg accepts markers only after jpeg_start_compress and before the first scanline, so
    // this loop sits between them.
    for (jpeg_saved_marker_ptr m = src.marker_list; m; m = m->next) {
        // The JFIF and Adobe headers are written by the encoder itself.
        if (dst.write_JFIF_header && m->marker == JPEG_APP0 && m->data_length >= 5 &&
            std::memcmp(m->data, "JFIF", 5) == 0)
            continue;
        if (dst.write_Adobe_marker && m->marker == JPEG_APP0 + 14 && m->data_length >= 5 &&
            std::memcmp(m->data, "Adobe", 5) == 0)
            continue;
        jpeg_write_marker(&dst, int(m->marker), m->data, m->data_length);
    }
    while (dst.next_scanline < dst.image_height) {
        JSAMPROW row = turned.data() + size_t(dst.next_scanline) * size_t(w) * size_t(comps);
        jpeg_write_scanlines(&dst, &row, 1);
    }
    jpeg_finish_compress(&dst);
    jpeg_finish_decompress(&src);
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(out_size));
    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    std::free(out);
    return result;
}

}  // namespace orvane::viewer
