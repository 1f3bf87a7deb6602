#pragma once

#include <QString>
#include <QStringList>

namespace orvane::decoders {

// libtiff reports damaged data through one process-wide hook. ImageMagick, our second TIFF reader,
// notes such a report and still hands back the image, with the pixels it could not decode left
// black; libvips' bridge passes that on as a success. A watch collects the reports made on its
// thread while it lives, so that such a read can be failed instead.
class TiffErrorWatch {
  public:
    // Puts our hook in front of libtiff's (once per process; later calls do nothing).
    static void install();

    TiffErrorWatch();
    ~TiffErrorWatch();
    TiffErrorWatch(const TiffErrorWatch&) = delete;
    TiffErrorWatch& operator=(const TiffErrorWatch&) = delete;

    // The first report of pixels that could not be decoded, empty when none. A strip whose codes
    // give more pixels than its rows hold (old scanners write such files) loses nothing: the
    // surplus is dropped.
    QString lost_pixels() const;

  private:
    QStringList reports_;
    TiffErrorWatch* previous_;

    friend void note_tiff_error(TiffErrorWatch* watch, const QString& report);
};

}  // namespace orvane::decoders
