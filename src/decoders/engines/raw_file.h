#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include "decoders/codec/vips.h"

class LibRaw;

namespace orvane::decoders {

// One camera RAW file opened with LibRaw. The handle and the file are released when the object
// goes. Every failure throws LoadError. One object belongs to one thread at a time; separate
// objects may be used on any number of threads.
class RawFile {
  public:
    enum class PreviewKind { None, Jpeg, Bitmap };
    struct Preview {
        PreviewKind kind = PreviewKind::None;
        QByteArray jpeg;      // the JPEG stream, for Jpeg
        vips::VImage bitmap;  // 8-bit RGB (or grey) samples, for Bitmap
    };

    explicit RawFile(const QString& path);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Orientation of the sensor data: 0 none, 3 half turn, 5 quarter turn counter-clockwise,
    // 6 quarter turn clockwise.
    int flip() const;
    // Size of the sensor image (before turning).
    int width() const;
    int height() const;

    // The camera's embedded thumbnail.
    Preview preview();
    // The sensor data developed with the camera's white balance into 8-bit RGB, upright.
    vips::VImage develop();

  private:
    std::unique_ptr<LibRaw> raw_;
};

// Turns an image by a LibRaw flip value: 3 half turn, 5 quarter turn counter-clockwise,
// 6 quarter turn clockwise; any other value leaves it as it is.
vips::VImage turn_by_flip(const vips::VImage& image, int flip);

}  // namespace orvane::decoders
