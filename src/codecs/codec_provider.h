/*
 * Declares the codec module's concrete provider, whose const methods forward to the decoders and
 * writers and hold no state of their own.
 */
#pragma once

#include "decoders/codec_module.h"

namespace orvane::codecs {

// The codec module's implementation over the decoders and the image writers.
class CodecProvider final : public decoders::CodecModule {
  public:
    // Sets up the decoders, and is safe to call before every other method.
    void initialize() const override;
    decoders::Decoded decode(const QString& path,
                             const decoders::DecodeOptions& options) const override;
    QImage thumbnail(const QString& path, int size) const override;
    // A small picture for side-by-side comparison. It prefers a thumbnail stored in the file, then
    // a reduced JPEG decode, then the regular thumbnail.
    QImage comparison_picture(const QString& path, int size) const override;
    decoders::ExifFacts exif_facts(const QString& path, const QString& sidecar) const override;
    void write_image(const QImage& image, const QString& encoder,
                     const QString& path) const override;
    // Returns true only when the turn was saved losslessly.
    bool save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                     bool allow_lossless) const override;
    bool save_cropped(const QString& path, const QRect& rect, int rotation, bool flip_h,
                      bool flip_v, bool allow_lossless) const override;
    void save_resized(const QString& path, QSize size, int rotation, bool flip_h,
                      bool flip_v) const override;
    // An empty size, or one equal to the image's own size, writes the image unresized.
    void write_resized(const QImage& image, QSize size, const QString& encoder,
                       const QString& path) const override;
    decoders::TagWriteResult write_tags(const QString& path,
                                        const decoders::TagEdit& edit) const override;
    decoders::StoredTags stored_tags(const QString& path) const override;
};

}  // namespace orvane::codecs
