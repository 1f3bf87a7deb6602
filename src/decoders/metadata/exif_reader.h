#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace Exiv2 {
class ExifData;
}

namespace orvane::decoders {

// Read-only access to one EXIF block through Exiv2. Shared by the information sections and the
// catalogue. Never throws: malformed data gives no reader, a missing or odd tag gives nothing.
class ExifReader {
public:
    // A block as codecs hand it over, with or without the leading "Exif\0\0".
    static std::optional<ExifReader> from_blob(const QByteArray& blob);
    // A block that a caller has read with the rest of the file's metadata.
    static ExifReader from_data(const Exiv2::ExifData& data);
    // Reads only the metadata of an image file (no pixels); HEIF/AVIF/CR3 included.
    static std::optional<ExifReader> from_file(const QString& path);

    bool empty() const;
    bool has(const char* key) const;
    // The tag's value as text ("Exif.Photo.DateTimeOriginal" -> "2021:07:04 10:00:00").
    std::optional<QString> text(const char* key) const;
    // Component n of the tag as an integer or as a real (rationals divided out).
    std::optional<long> integer(const char* key, long n = 0) const;
    std::optional<double> real(const char* key, long n = 0) const;
    // Number of components of the tag (0 when absent).
    long count(const char* key) const;
    // The raw bytes of an undefined-type tag (for example Exif.Photo.UserComment).
    std::optional<QByteArray> bytes(const char* key) const;
    // True when the tag is stored as a string of bytes (ASCII, BYTE or UNDEFINED) rather than
    // as numbers; bytes() then gives its stored text.
    bool is_textual(const char* key) const;

private:
    explicit ExifReader(std::shared_ptr<const Exiv2::ExifData> data) : data_(std::move(data)) {}
    std::shared_ptr<const Exiv2::ExifData> data_;
};

// One-time Exiv2 set-up (BMFF support, XMP parser, silent log); called by the readers themselves.
void initialize_exiv2();

}  // namespace orvane::decoders
