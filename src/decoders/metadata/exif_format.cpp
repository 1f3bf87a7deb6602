/*
 * Turns EXIF values into display text. Numbers go through std::to_chars, which ignores the locale,
 * so the decimal point is always '.' unless fixed_comma swaps it. Raw byte strings are cleaned of
 * invalid UTF-8. The exposure, aperture, focal length and compensation helpers give nothing for
 * non-finite or zero input, so the caller can leave that row out.
 */
#include "decoders/metadata/exif_format.h"

#include <charconv>
#include <cmath>

#include <QStringList>

namespace orvane::decoders::exif_format {
namespace {

QString to_chars_text(double value, std::chars_format format, int precision) {
    char buffer[400];
    // When the text does not fit the 400-byte buffer, ec is set and the result is an empty string.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return {};
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Length of the UTF-8 sequence that starts at bytes[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
int valid_sequence(const QByteArray& bytes, qsizetype i, char32_t& code) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the array counts as invalid, so only its lead byte is
    // dropped and scanning resumes at the next byte.
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = at(i + k);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Example: C0 80 decodes to 0, below min 0x80, so this overlong form is rejected.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString fixed(double value, int decimals) {
    return to_chars_text(value, std::chars_format::fixed, decimals);
}

QString general(double value) {
    return to_chars_text(value, std::chars_format::general, 6);
}

QString fixed_comma(double value, int decimals) {
    return fixed(value, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString clean_bytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = valid_sequence(bytes, i, code);
        if (length == 0) {
            ++i;  // an invalid byte is dropped
            continue;
        }
        i += length;
        // NUL code points are skipped as well, so a NUL-padded tag leaves no trailing characters.
        if (code != 0) text.append(QString::fromUcs4(&code, 1));
    }
    return text.trimmed();
}

QString cut(const QString& text, int limit) {
    qsizetype end = 0;
    for (int count = 0; end < text.size() && count < limit; ++count)
        end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

QString camera_name(const QString& make, const QString& model) {
    if (model.isEmpty()) return make;
    // Example: make "Canon", model "Canon EOS R5" gives the model alone. An empty make always
    // matches, so the model is returned.
    if (model.toLower().contains(make.toLower())) return model;
    return (make + QLatin1Char(' ') + model).trimmed();
}

std::optional<QString> exposure(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    if (seconds < 1) {
        // Example: 0.004 s gives 250, so "1/250 s"; 0.3 s gives 3.33, rounded to "1/3 s".
        const double denominator = std::nearbyint(1.0 / seconds);  // halves to even
        if (!std::isfinite(denominator)) return std::nullopt;
        return QStringLiteral("1/") + fixed(denominator, 0) + QStringLiteral(" s");
    }
    return general(seconds) + QStringLiteral(" s");
}

std::optional<QString> aperture(double f_number) {
    if (!std::isfinite(f_number) || f_number == 0) return std::nullopt;
    // Example: 2.0 gives "2.0", then "f/2"; 5.6 stays "f/5.6".
    return QStringLiteral("f/") + fixed(f_number, 1).remove(QStringLiteral(".0"));
}

std::optional<QString> focal_length(double mm, const QString& equivalent_35mm) {
    if (!std::isfinite(mm) || mm == 0) return std::nullopt;
    QString text = general(mm) + QStringLiteral(" mm");
    if (!equivalent_35mm.isEmpty())
        text += QStringLiteral(" (equiv. ") + equivalent_35mm + QStringLiteral(" mm)");
    return text;
}

std::optional<QString> compensation(double ev) {
    if (!std::isfinite(ev) || ev == 0) return std::nullopt;
    QString text = fixed(ev, 1);
    // Example: 0.7 gives "+0.7 EV". A negative value already carries its own sign.
    if (!text.startsWith(QLatin1Char('-'))) text.prepend(QLatin1Char('+'));
    return text + QStringLiteral(" EV");
}

QString photo_date(const QString& text) {
    // Expects "YYYY:MM:DD hh:mm:ss" and reorders the date to "DD/MM/YYYY hh:mm:ss". Text of any
    // other shape is returned unchanged.
    const QStringList halves = text.split(QLatin1Char(' '));
    if (halves.size() != 2) return text;
    const QStringList date = halves[0].split(QLatin1Char(':'));
    if (date.size() != 3) return text;
    return date[2] + QLatin1Char('/') + date[1] + QLatin1Char('/') + date[0] + QLatin1Char(' ') +
           halves[1];
}

}  // namespace orvane::decoders::exif_format
