#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace orvane::viewer {

// The TurboJPEG scaling (numerator over 8, from 1 to 8) that decodes a JPEG of the stored size to
// the smallest image still at least `target` on both sides (both in the stored orientation).
int jpeg_eighths_for(QSize stored, QSize target);

// A JPEG decoded at a reduced DCT scale, before it is turned, converted and fitted.
struct ReducedJpeg {
    QImage image;  // stored orientation, as the file's colours say
    QSize full;    // the whole picture's size as shown (after the EXIF orientation)
    int orientation = 1;
    QByteArray icc;  // embedded profile, empty for none
};

// Decodes a JPEG file with TurboJPEG alone (no other decoder need be started) at the smallest
// DCT scale whose result still covers the picture fitted into `cover`. A null image for anything
// else (another format, CMYK, a damaged file) or an empty `cover`; never throws.
ReducedJpeg decode_reduced_jpeg(const QString& path, QSize cover);

// The reduced picture as it looks fitted into `box` (never enlarged): turned by its EXIF
// orientation, brought to sRGB when it carries an ICC profile, scaled smoothly to the fitted size.
// A null image when the reduced one is too small to fill that size at full quality.
QImage fit_reduced_jpeg(ReducedJpeg reduced, QSize box);

// Both steps for one box.
QImage quick_jpeg(const QString& path, QSize box);

}  // namespace orvane::viewer
