#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include "decoders/codec/vips.h"

#include "decoders/codec/pixel_layout.h"

namespace orvane::decoders {

// Our image codec library: one opened image (or one frame of it) over libvips. Opens files and
// in-memory bytes by content, with ImageMagick chosen by extension for the long tail whose content
// sniffing misfires. Every failure throws LoadError. Copies share the pixels (vips images are
// reference counted) and may be used on the thread that holds them.
class CodecImage {
  public:
    // Opens a file by content; ext (lower case) picks a forced reader for the long tail when no
    // libvips reader of its own claims the content.
    // first_frame: only the first frame of an animation will be used (our own readers then
    // decode no other).
    static CodecImage open(const QString& path, const QString& ext, bool first_frame = false);
    static CodecImage open(const QString& path);
    // Opens a file with ImageMagick whatever its content (the second reader of TIFF files that
    // libvips' own reader refuses).
    static CodecImage open_with_magick(const QString& path);
    // Opens bytes held in memory (an archive member); the bytes are kept alive by the image.
    static CodecImage open_bytes(std::shared_ptr<const QByteArray> bytes);
    // Wraps an image made by our own code.
    static CodecImage from_vips(vips::VImage image, QString format_id = {});

    // Format identifier in the display-name table's vocabulary: JPEG, PNG, GIF, WEBP, TIFF, MPO,
    // JPEG2000, JXL, HEIF, AVIF, PPM, ICO, TGA ... (empty when unknown).
    const QString& format_id() const { return format_id_; }
    int width() const;
    int height() const;
    int frame_count() const;                // 1 when the codec reports none
    bool is_animated() const;               // the codec says the frames form an animation
    std::vector<int> frame_delays() const;  // ms per frame as stored; may be empty
    QByteArray exif() const;                // EXIF block as stored (may start with "Exif\0\0")
    QByteArray icc() const;                 // embedded ICC profile, empty when none
    int orientation() const;                // EXIF orientation 1..8 (1 when absent)
    PixelLayout layout() const;             // the layout as opened
    bool has_transparency_key() const;      // palette or colour-key transparency entry

    // Frame i as its own image (seek + copy). Throws LoadError past the last frame.
    CodecImage frame(int index) const;
    // Calls visit(i, frame) for each of the first `limit` frames (every frame when limit <= 0),
    // decoded in one pass, until visit returns false. Each frame is made only when its turn comes
    // and dropped after its visit, so that thousands of frames never exist at once.
    void visit_frames(int limit, const std::function<bool(int, const CodecImage&)>& visit) const;
    // Frame i of an animation our own readers decoded, as a QImage over the pixels already held
    // (8-bit RGB or RGBA; the image keeps them alive); a null image when the frame is held in
    // another form.
    QImage frame_view(int index) const;

    // The pixels; transformations return new images.
    const vips::VImage& image() const { return image_; }
    CodecImage with_image(vips::VImage image) const;

    // For a reduction by a whole factor: the image read again top to bottom in one pass, so that a
    // shrink streams through it in bounded memory instead of decoding it whole first, and for
    // JPEG already reduced while decoding by the largest DCT scale (2, 4 or 8) dividing the
    // factor; done receives that scale (1 when none). An image that is not the file's first
    // frame as opened, or that cannot be read again, comes back as it is with done 1.
    CodecImage streamed(int factor, int& done) const;

    // Where the pixels come from (opaque outside the codec layer).
    struct Source;

  private:
    CodecImage(std::shared_ptr<const Source> source, vips::VImage image, QString format_id,
               bool pristine = true);

    std::shared_ptr<const Source> source_;
    vips::VImage image_;
    QString format_id_;
    bool pristine_ = true;  // image_ is the first frame exactly as the source gives it
};

// A vips image owning a copy of the pixels (tightly packed rows, bands interleaved).
vips::VImage vips_image_from_pixels(const void* data, size_t size, int width, int height, int bands,
                                    VipsBandFormat format,
                                    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB);

// Starts libvips once per process (idempotent, thread-safe); throws LoadError when it cannot.
void initialize_codec_library();

}  // namespace orvane::decoders
