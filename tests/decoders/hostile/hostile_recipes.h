#pragma once

#include <QByteArray>

namespace orvane::testing {

// Small files that declare far more than they hold, made at test time: each shows one way a
// hostile file can try to take the decoder's memory or time.

// A real JPEG of 128 x 128 whose frame header is patched to width x height; progressive when asked,
// with an EXIF orientation when given one (0: none), cut to `keep` bytes when keep > 0.
QByteArray patched_jpeg(int width, int height, bool progressive, int orientation = 0,
                        qsizetype keep = 0);

// A JPEG of width x height cut right after its scan header: every header, no pixel data.
QByteArray jpeg_headers_only(int width, int height);

// A PNG of width x height with one byte of its pixel data changed (its chunk's CRC then fails).
QByteArray damaged_png(int width, int height);

// A PNG of width x height whose pixel data is whole but whose data chunk's CRC is wrong: the
// fault is only found once the last row is read.
QByteArray png_wrong_checksum(int width, int height);

// A GIF with a logical screen of screen x screen and `count` frames of frame x frame at (x, y),
// each of whose pixel data is a single code (an animation of 100 ms frames when count > 1).
QByteArray gif_frames(int screen, int frame, int x, int y, int count = 1);

// An animation of `count` frames of side x side, each filling the screen with its own colour
// through real LZW data, cut in the middle of frame `cut_frame`'s data (no cut when negative).
QByteArray cut_gif(int side, int count, int cut_frame);

// A PNG of width x height, grey at `bits` per pixel, every row zero, compressed for real.
QByteArray zero_png(int width, int height, int bits);

// A PNG header (and nothing else of the pixels) declaring width x height RGBA.
QByteArray png_header_only(int width, int height);

// An icon directory with one entry holding `png`.
QByteArray ico_around(const QByteArray& png);

// An APNG of width x height RGBA whose first frame covers the canvas (rows of zeros) and whose
// other frames - 1 frames are 1 x 1.
QByteArray apng_small_frames(int width, int height, int frames);

// A lossless WebP header declaring width x height, with a few bytes of bitstream.
QByteArray webp_lossless_header(int width, int height);

// An animated WebP with a canvas of side x side and `frames` frames of 1 x 1 (lossless).
QByteArray webp_animation(int side, int frames);

// An OpenEXR file of one half-float channel declaring width x height in scan lines, whose offset
// table points every line at one line cut after a few of its bytes.
QByteArray exr_header_only(int width, int height);

// The TIFF-based file (a DNG) with every image's width and height in every directory, the raw
// data's own included, set to width x height.
QByteArray tiff_sizes_patched(const QByteArray& tiff, quint32 width, quint32 height);

// A Sun raster file cut inside its 32-byte header.
QByteArray cut_sun_raster();

// A QOI file of width x height cut to `keep` bytes.
QByteArray cut_qoi(int width, int height, qsizetype keep);

// A FITS file declaring 640 x 480 bytes that holds a hundred of them; its header cut before its
// END card unless with_end.
QByteArray fits_header_only(bool with_end);

// An X bitmap declaring 64 x 64 pixels that holds four of its 512 bytes.
QByteArray cut_xbm();

}  // namespace orvane::testing
