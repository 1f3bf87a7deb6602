/*
 * Implements the codec module by forwarding each call to the decoder, thumbnail, tag and writer
 * functions. Nearly every entry first calls initialize, so the decoders are ready whichever call
 * comes first. comparison_picture prefers cheaper sources before the full thumbnail route, and the
 * save calls reduce the route taken to a yes or no answer about losslessness.
 */
#include "codecs/codec_provider.h"

#include <algorithm>

#include <QImageReader>

#include "decoders/decode.h"
#include "decoders/metadata/embedded_thumbnail.h"
#include "decoders/prepare.h"
#include "decoders/thumbnail.h"
#include "writers/image_writer.h"
#include "writers/in_place_edit.h"
#include "writers/in_place_save.h"
#include "writers/save_options.h"
#include "writers/tag_writer.h"

namespace orvane::codecs {

void CodecProvider::initialize() const {
    decoders::initialize_decoders();
}

decoders::Decoded CodecProvider::decode(const QString& path,
                                        const decoders::DecodeOptions& options) const {
    return decoders::decode(path, options);
}

QImage CodecProvider::thumbnail(const QString& path, int size) const {
    initialize();
    return decoders::thumbnail(path, size);
}

QImage CodecProvider::comparison_picture(const QString& path, int size) const {
    initialize();
    // A thumbnail already stored in the file is cheapest of all, so it is returned without
    // decoding any pixels.
    QImage embedded = decoders::embedded_thumbnail(path);
    if (!embedded.isNull()) return embedded;
    // A JPEG is decoded at the reduced DCT scale that still gives `size` on its shorter side,
    // which costs a fraction of a full decode; other files take the thumbnail's route.
    QImageReader reader(path);
    if (reader.format() == "jpeg") {
        const QSize stored = reader.size();
        if (stored.isValid() && std::min(stored.width(), stored.height()) > 0) {
            // A 6000×4000 JPEG with size 500 gives scale 500/4000 = 0.125, so it reads as 750×500.
            // The cap of 1.0 means a small file is never enlarged.
            const double scale = std::min(
                1.0, static_cast<double>(size) / std::min(stored.width(), stored.height()));
            reader.setScaledSize(stored * scale);
            // autoTransform applies the file's orientation tag, so the picture comes back upright.
            reader.setAutoTransform(true);
            QImage picture = reader.read();
            if (!picture.isNull()) return picture;
        }
    }
    // Used for non-JPEG files, for a size that cannot be read, or for a reduced read that returned
    // nothing.
    return decoders::thumbnail(path, size);
}

decoders::ExifFacts CodecProvider::exif_facts(const QString& path, const QString& sidecar) const {
    initialize();
    return decoders::read_exif_facts(path, sidecar);
}

void CodecProvider::write_image(const QImage& image, const QString& encoder,
                                const QString& path) const {
    // An empty size means the image is written at its own size.
    write_resized(image, {}, encoder, path);
}

void CodecProvider::write_resized(const QImage& image, QSize size, const QString& encoder,
                                  const QString& path) const {
    initialize();
    // The QImage is converted into a vips image, which is what the resampler and the writer take.
    vips::VImage pixels = decoders::qimage_to_raster(image).image();
    // Resampling is skipped when no size is given or the size already matches.
    if (!size.isEmpty() && size != image.size()) pixels = viewer::resample(pixels, size);
    // save_options picks the encoder settings and may also adjust the image. The adjusted image,
    // plan.image, is the one written.
    const viewer::SavePlan plan = viewer::save_options(encoder, pixels);
    viewer::write_image(plan.image, encoder, plan.options, path);
}

bool CodecProvider::save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                                bool allow_lossless) const {
    initialize();
    // True only when the edit was applied without re-encoding. Any other route gives false, even
    // though the file was still saved.
    return viewer::save_turned(path, rotation, flip_h, flip_v, allow_lossless) ==
           viewer::SaveRoute::Lossless;
}

bool CodecProvider::save_cropped(const QString& path, const QRect& rect, int rotation, bool flip_h,
                                 bool flip_v, bool allow_lossless) const {
    initialize();
    return viewer::save_cropped(path, rect, rotation, flip_h, flip_v, allow_lossless) ==
           viewer::SaveRoute::Lossless;
}

void CodecProvider::save_resized(const QString& path, QSize size, int rotation, bool flip_h,
                                 bool flip_v) const {
    initialize();
    // No route is returned here. The caller learns only of success or an exception.
    viewer::save_resized(path, size, rotation, flip_h, flip_v);
}

decoders::TagWriteResult CodecProvider::write_tags(const QString& path,
                                                   const decoders::TagEdit& edit) const {
    initialize();
    return viewer::write_tags(path, edit);
}

decoders::StoredTags CodecProvider::stored_tags(const QString& path) const {
    initialize();
    return viewer::stored_tags(path);
}

}  // namespace orvane::codecs
