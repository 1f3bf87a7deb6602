#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::viewer {

// Gives the rational tags of the first directory of the TIFF file at path the exact fractions
// that the same tags hold in source (a TIFF file's bytes): libtiff passes them through floats,
// which turn 0.3127 into 0.3127000034. Only tags with the same count in both are given; nothing
// changes in a file that is no classic TIFF. False when the file cannot be written.
bool copy_tiff_rationals(const QByteArray& source, const QString& path);

}  // namespace orvane::viewer
