#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}  // namespace Exiv2

namespace orvane::viewer {

// The rating and keyword fields of one set of metadata (a file's or a sidecar's), read and
// changed through Exiv2.
class PhotoTagFields {
  public:
    // exif and iptc may be null (a sidecar holds XMP alone).
    PhotoTagFields(Exiv2::XmpData& xmp, Exiv2::IptcData* iptc, Exiv2::ExifData* exif);

    // xmp:Rating, else the EXIF rating; nothing when neither is there. Clamped to -1..5.
    std::optional<int> rating() const;
    // dc:subject, else the IPTC keywords; nothing when neither is there.
    std::optional<QStringList> keywords() const;

    // Sets the rating; 0 removes it unless keep_zero (a sidecar over a file with a rating must
    // say "none" itself). The EXIF rating, where the file has one, follows.
    void set_rating(int rating, bool keep_zero);
    // Sets dc:subject as a bag; an empty list removes it unless keep_empty. lr:hierarchicalSubject
    // and the IPTC keywords follow where the metadata already holds them.
    void set_keywords(const QStringList& keywords, bool keep_empty);
    // xmp:MetadataDate, where the metadata has one, set to now: the date of the last change of
    // the metadata that other programs compare.
    void touch_metadata_date();

  private:
    Exiv2::XmpData& xmp_;
    Exiv2::IptcData* iptc_;
    Exiv2::ExifData* exif_;
};

}  // namespace orvane::viewer
