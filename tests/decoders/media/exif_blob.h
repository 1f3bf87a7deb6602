#pragma once

// Builds EXIF blobs for the tests with Exiv2's own writer.
#include <exiv2/exiv2.hpp>

#include <QByteArray>

namespace orvane::testing {

inline QByteArray exif_blob(const Exiv2::ExifData& data, bool with_prefix = false) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    QByteArray out(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
    if (with_prefix) out.prepend(QByteArray("Exif\0\0", 6));
    return out;
}

// A tag stored as UNDEFINED bytes, as some cameras write their texts.
inline void set_bytes(Exiv2::ExifData& data, const char* key, const QByteArray& bytes) {
    Exiv2::DataValue value(Exiv2::undefined);
    value.read(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
               static_cast<long>(bytes.size()), Exiv2::littleEndian);
    data.add(Exiv2::ExifKey(key), &value);
}

// A tag stored as ASCII, under any key (also a tag number in an unusual directory).
inline void set_ascii(Exiv2::ExifData& data, const char* key, const char* text) {
    Exiv2::AsciiValue value(text);
    data.add(Exiv2::ExifKey(key), &value);
}

}  // namespace orvane::testing
