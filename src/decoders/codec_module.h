#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "base/log.h"
#include "decoders/decoded.h"
#include "decoders/metadata/exif_facts.h"
#include "decoders/metadata/tag_edit.h"

namespace orvane::decoders {

// Everything that needs the codec libraries (libvips, LibRaw, Exiv2, Poppler, libheif and the
// rest). The program reaches them through this interface only, so that they can be loaded after
// the first photo is on screen: linking them into the program would make every start wait for
// the dynamic loader to map and bind all of them.
class CodecModule {
  public:
    virtual ~CodecModule() = default;
    // Readies the libraries (message routing, limits); idempotent and safe from any thread.
    virtual void initialize() const = 0;
    // Never throws: a failure is a record with an error.
    virtual Decoded decode(const QString& path, const DecodeOptions& options) const = 0;
    // Never throws: a failure is a null image.
    virtual QImage thumbnail(const QString& path, int size) const = 0;
    // Never throws: the cheapest small picture of the file for comparing photos: the thumbnail
    // in its EXIF block when that shows the whole picture, else thumbnail(path, size); a null
    // image when neither can be had.
    virtual QImage comparison_picture(const QString& path, int size) const = 0;
    // Never throws: a file without a readable EXIF block gives `found == false`. `sidecar`, when
    // not empty, is the photo's XMP file, whose tags win over the file's.
    virtual ExifFacts exif_facts(const QString& path, const QString& sidecar) const = 0;
    // Writes `image` to `path` with the encoder of a save format (`SaveFormat::encoder`) and that
    // format's options. Throws std::exception with a message for the user.
    virtual void write_image(const QImage& image, const QString& encoder,
                             const QString& path) const = 0;
    // Turns and mirrors the file in place (through a temporary file and one rename); true when
    // the compressed data was turned without loss. Throws std::exception with a message.
    virtual bool save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                             bool allow_lossless) const = 0;
    // Crops the file in place to rect, given in the image as the view shows it (its turn
    // applied); true when a JPEG was cropped in its compressed form. Throws std::exception.
    virtual bool save_cropped(const QString& path, const QRect& rect, int rotation, bool flip_h,
                              bool flip_v, bool allow_lossless) const = 0;
    // Resizes the file in place to size (as the view shows it). Throws std::exception.
    virtual void save_resized(const QString& path, QSize size, int rotation, bool flip_h,
                              bool flip_v) const = 0;
    // write_image of image resampled to size first (Lanczos 3).
    virtual void write_resized(const QImage& image, QSize size, const QString& encoder,
                               const QString& path) const = 0;
    // Writes a photo's rating and keywords into the file or its XMP sidecar (see
    // writers/tag_writer.h). Never throws: a failure is a result with a text for the user.
    virtual TagWriteResult write_tags(const QString& path, const TagEdit& edit) const = 0;
    // The rating and keywords the photo and its sidecar hold now. Never throws.
    virtual StoredTags stored_tags(const QString& path) const = 0;
};

// What the program gives a loaded module: the sink of its log records.
struct CodecHost {
    app::LogForward log = nullptr;
};

// The module's entry point, exported by the loadable module under this name.
using CodecModuleEntry = const CodecModule* (*)(const CodecHost* host);
inline constexpr const char* CODEC_MODULE_ENTRY = "orvane_codec_module";

// The codec module, loaded and initialised on first use; a caller on another thread waits for the
// same load. When it cannot be loaded, an error is logged once and a stand-in answers every call
// with a failure (decode errors, null thumbnails, no EXIF, writes that throw).
const CodecModule& codec_module();

// Loads the module file at `path` and asks it for its provider (not initialised); nullptr with a
// reason in `error` when the file cannot be loaded or is not the codec module. A loaded module
// stays loaded for the life of the process.
const CodecModule* open_codec_module(const QString& path, QString& error);

// Starts loading the module on a worker thread, so that the first decode finds it ready.
void preload_codec_module();

// Makes `module` the one codec_module() returns, without loading anything: for programs that link
// the codecs in (tests, benchmarks). Called before the first codec_module().
void provide_codec_module(const CodecModule* module);

}  // namespace orvane::decoders
