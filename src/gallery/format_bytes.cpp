/*
 * Formats byte counts in binary units with one decimal, and integers with comma-grouped thousands,
 * for display.
 */
#include "gallery/format_bytes.h"

#include <array>

namespace orvane::gallery {

QString format_bytes(double value) {
    static constexpr std::array<const char*, 5> UNITS{"B", "KiB", "MiB", "GiB", "TiB"};
    for (std::size_t i = 0; i < UNITS.size(); ++i) {
        if (value < 1024 || i + 1 == UNITS.size())
            return QString::number(value, 'f', 1) + QLatin1Char(' ') +
                   QString::fromLatin1(UNITS[i]);
        value /= 1024;
    }
    return {};
}

QString group_thousands(qint64 value) {
    const bool negative = value < 0;
    // The negation is done on the unsigned value, so even the smallest qint64 yields its full
    // digits.
    QString digits =
        QString::number(negative ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    // Commas go in from the right every three digits: "1234567" gets one at 4, then at 1, giving
    // 1,234,567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace orvane::gallery
