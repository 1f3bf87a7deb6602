#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "decoders/sample_array.h"

class LibRaw;

namespace orvane::decoders {

// One camera RAW file opened with LibRaw, in the RAW helper program (raw_helper_main.cpp): LibRaw's
// parsers can loop for minutes on a damaged file, so the viewer never runs them itself (see
// raw_request.h). The handle and the file are released when the object goes. Every failure throws
// LoadError.
class RawFile {
  public:
    enum class PreviewKind { None, Jpeg, Bitmap };
    struct Preview {
        PreviewKind kind = PreviewKind::None;
        QByteArray jpeg;     // the JPEG stream, for Jpeg
        SampleArray bitmap;  // 8-bit RGB (or grey) samples, for Bitmap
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
    SampleArray develop();

    // What LibRaw said about damaged or cut sensor data on the way (the file may still show).
    const QStringList& remarks() const { return remarks_; }

  private:
    std::unique_ptr<LibRaw> raw_;
    QStringList remarks_;
};

}  // namespace orvane::decoders
