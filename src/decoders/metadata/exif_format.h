#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Value formatting of the information panel's EXIF rows. All numbers are formatted without the
// locale: a decimal point unless the caller swaps it for a comma, halves rounded to even.
namespace orvane::decoders::exif_format {

// value with exactly `decimals` decimals, rounding to nearest with halves to even ("0.2" for 0.25).
QString fixed(double value, int decimals);
// Shortest general form, at most six significant digits, no trailing zeros ("2", "1.5").
QString general(double value);
// fixed() with a decimal comma, for sizes and megapixels ("1,5").
QString fixed_comma(double value, int decimals);

// Stored bytes decoded as UTF-8 with invalid bytes dropped, NULs removed, trimmed.
QString clean_bytes(const QByteArray& bytes);
// The first `limit` characters (code points, never half a surrogate pair).
QString cut(const QString& text, int limit);

// "Canon EOS R5" for make Canon and that model; "NIKON CORPORATION D750" otherwise.
QString camera_name(const QString& make, const QString& model);
// "1/250 s", "2 s", "1.5 s"; nothing for 0, negatives and non-finite values.
std::optional<QString> exposure(double seconds);
// "f/2.8", "f/4", "f/11"; nothing for 0 and non-finite values.
std::optional<QString> aperture(double f_number);
// "4.2 mm" or "4.2 mm (equiv. 26 mm)"; nothing for 0 and non-finite values.
std::optional<QString> focal_length(double mm, const QString& equivalent_35mm = {});
// "+0.7 EV", "-1.0 EV"; nothing for 0 and non-finite values.
std::optional<QString> compensation(double ev);
// "2023:05:01 12:34:56" -> "01/05/2023 12:34:56"; any other text unchanged.
QString photo_date(const QString& text);

}  // namespace orvane::decoders::exif_format
