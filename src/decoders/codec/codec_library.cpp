#include <mutex>

#include <tiffio.h>

#include "decoders/codec/codec_image.h"
#include "decoders/codec/tiff_error_watch.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// ImageMagick's TIFF coder, when it registers, replaces libtiff's process-wide error handlers with
// ones that only work inside its own reads; any other libtiff user (libvips, Qt's TIFF plugin) that
// then meets a broken file aborts the process. Make it register now and put the handlers back.
void keep_tiff_handlers_safe() {
    const TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
    const TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
    try {
        vips::VImage::magickload("TIFF:/nonexistent/orvane-photos-probe.tif");
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
}

}  // namespace

void initialize_codec_library() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = VIPS_INIT("orvane-photos") == 0;
        if (ok) {
            // No operation cache: a file changed on disk must be read again, and memory stays ours.
            vips_cache_set_max(0);
            vips_cache_set_max_mem(0);
            vips_cache_set_max_files(0);
            // One worker per computation, whatever VIPS_CONCURRENCY says. This libvips' pool
            // takes its result before its last workers finish (a failing last piece then reads
            // as a success with pixels never written), and marks itself stopped without the lock
            // a working thread holds between its check and its assertion of that mark (the
            // process aborts when a computation fails while another worker takes a piece). With
            // one worker a piece is done before the pool hears of it, and a failure stops that
            // worker before it takes another. Decodes of different files still run in parallel.
            vips_concurrency_set(1);
            vips_block_untrusted_set(FALSE);
            keep_tiff_handlers_safe();
            TiffErrorWatch::install();
        }
    });
    if (!ok) throw LoadError(QStringLiteral("libvips indisponível"));
}

vips::VImage vips_image_from_pixels(const void* data, size_t size, int width, int height, int bands,
                                    VipsBandFormat format, VipsInterpretation interpretation) {
    VipsImage* image = vips_image_new_from_memory_copy(data, size, width, height, bands, format);
    if (!image) throw vips::VError();
    image->Type = interpretation;
    return vips::VImage(image, vips::STEAL);
}

}  // namespace orvane::decoders
