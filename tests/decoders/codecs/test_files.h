#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "decoders/decoded.h"

namespace orvane::testing {

// Writes bytes to a file; returns false when it cannot.
inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The value of the first row with this label in any section, or an empty string.
inline QString info_value(const orvane::decoders::Decoded& record, const QString& label) {
    for (const auto& section : record.info)
        for (const auto& row : section.rows)
            if (row.first == label) return row.second;
    return {};
}

// Runs a parser on every truncation of a seed and on single-bit flips spread over it; each run must
// end in a result or the parser's own error (the caller's catch), never a crash or a hang.
template <typename Parse>
void mutate(const QByteArray& seed, Parse parse, int bits_per_byte = 3) {
    for (qsizetype cut = 0; cut < seed.size(); ++cut) parse(seed.left(cut));
    static const int bits[] = {0, 3, 7, 1, 5};
    for (qsizetype i = 0; i < seed.size(); ++i) {
        for (int b = 0; b < bits_per_byte; ++b) {
            QByteArray flipped = seed;
            flipped[i] = char(flipped[i] ^ (1 << bits[b]));
            parse(flipped);
        }
    }
}

}  // namespace orvane::testing
