#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"
#include "writers/view_turn.h"

namespace orvane::viewer {

// The metadata of a photo that a turn in place carries into the file's new contents, read and
// written through Exiv2: EXIF (with its thumbnail), XMP and IPTC. A turn changes only what the
// turn itself alters: the EXIF and XMP orientation become 1, the stated pixel dimensions follow
// the new size, and the EXIF thumbnail is turned with the picture. An edit of the pixels (a crop,
// a resize) changes the same, its thumbnail made anew from the result.
class TurnedMetadata {
  public:
    // Reads the metadata of the file at path; nothing (no failure) when it holds none or Exiv2
    // cannot read it.
    static TurnedMetadata read(const QString& path);
    // Metadata kept as blocks of their own: an EXIF block (a TIFF structure) and an XMP packet.
    static TurnedMetadata from_blocks(const QByteArray& exif, const QByteArray& xmp);
    // The metadata that encoded (a whole file in memory) holds itself.
    static TurnedMetadata read(const QByteArray& encoded);

    TurnedMetadata();
    ~TurnedMetadata();
    TurnedMetadata(TurnedMetadata&&) noexcept;
    TurnedMetadata& operator=(TurnedMetadata&&) noexcept;

    bool empty() const;
    // Adjusts the metadata to a picture turned by turn (from the stored pixels) to width x
    // height.
    void apply_turn(Turn turn, int width, int height);
    // Adjusts the metadata to the picture result, which replaces the one it described (cropped
    // or resized): orientation 1, its dimensions, and an EXIF thumbnail made from it (dropped
    // when it cannot be made, so that none shows the former picture).
    void apply_edit(const vips::VImage& result);

    // Writes this metadata into encoded (a file in a format Exiv2 writes: JPEG, PNG, WebP,
    // TIFF), in place of whatever it held; returns the new file. Throws SaveError when Exiv2
    // cannot write it.
    QByteArray written_into(const QByteArray& encoded) const;
    // The EXIF block as a TIFF structure (no "Exif\0\0" prefix) and the XMP packet, for writers
    // that store them as blocks of their own; empty when there is none.
    QByteArray exif_block() const;
    QByteArray xmp_packet() const;
    // Resolution stated in the EXIF block, in dots per inch; 0 when none.
    double x_dpi() const;
    double y_dpi() const;

  private:
    struct Data;
    std::unique_ptr<Data> d_;
};

// Whether Exiv2 writes metadata into files of this writer format.
bool metadata_writable(const QString& format);

}  // namespace orvane::viewer
