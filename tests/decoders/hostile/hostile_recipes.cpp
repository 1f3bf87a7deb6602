/*
 * Builds the bytes of image files that are damaged, cut short or declare far more pixels than they
 * carry, for the decoders' hostile-input tests. Small writers (put_be, put_le, png_chunk,
 * riff_chunk) assemble container structures by hand, while the JPEG and damaged PNG recipes start
 * from a real image written by Qt and patch bytes in place. Large declared rasters are backed by
 * deflated_zero_rows, which streams zero rows through zlib so that a recipe never holds the full
 * image. The recipes keep no state between calls and each returns a fresh buffer.
 */
#include "hostile_recipes.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace orvane::testing {

namespace {

// Appends the low `bytes` bytes of value, most significant first, dropping higher bytes:
// put_be(out, 0x0112, 2) appends 0x01, 0x12.
void put_be(QByteArray& out, quint64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xff));
}

// Same as put_be but least significant first: put_le(out, 0x0112, 2) appends 0x12, 0x01.
void put_le(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// The length covers the body only, and the CRC-32 is taken over type plus body as PNG requires, so
// chunks built here are well formed unless a recipe breaks them afterwards.
void png_chunk(QByteArray& out, const char* type, const QByteArray& body) {
    put_be(out, quint64(body.size()), 4);
    const QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    put_be(out, crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())), 4);
}

// Thirteen bytes: width, height, bit depth, colour type, then zero compression, filter and
// interlace methods.
QByteArray png_ihdr(int width, int height, int bits, int colour) {
    QByteArray ihdr;
    put_be(ihdr, quint64(width), 4);
    put_be(ihdr, quint64(height), 4);
    ihdr.append(char(bits)).append(char(colour)).append('\0').append('\0').append('\0');
    return ihdr;
}

// A zlib stream of `rows` rows, each a zero filter byte and row_bytes zero samples, made without
// holding the rows.
QByteArray deflated_zero_rows(qsizetype row_bytes, qsizetype rows) {
    // Zero-initialising the stream leaves zlib's allocator fields null so it uses its defaults;
    // level 1 keeps huge inputs fast.
    z_stream z{};
    deflateInit(&z, 1);
    // One extra byte per row for PNG's filter-type byte; all zeros means filter None over zero
    // samples.
    const std::vector<Bytef> row(size_t(row_bytes + 1), 0);
    QByteArray out;
    std::vector<Bytef> chunk(1 << 16);
    // The loop runs rows + 1 times: the last pass feeds no input with Z_FINISH to end the stream,
    // so rows = 0 still yields a complete empty stream.
    for (qsizetype r = 0; r <= rows; ++r) {
        const bool last = r == rows;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // Draining repeats while deflate fills the whole 64 KiB chunk, since a full buffer may
        // mean more output is pending.
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(chunk.data()),
                       qsizetype(chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

// The JPEG's EXIF segment with one orientation entry.
QByteArray exif_orientation(int orientation) {
    // Big-endian TIFF header whose first IFD starts at offset 8, right after it.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    // One entry: tag 0x0112 (Orientation), type SHORT, count 1.
    put_be(tiff, 1, 2);
    put_be(tiff, 0x0112, 2);
    put_be(tiff, 3, 2);
    put_be(tiff, 1, 4);
    // A SHORT in the four-byte value field sits in its first two bytes, so orientation 6 is
    // written as 00 06 00 00.
    put_be(tiff, quint64(orientation) << 16, 4);
    // Next-IFD offset 0 ends the chain.
    put_be(tiff, 0, 4);
    QByteArray segment("\xff\xe1", 2);
    // The APP1 length counts its own two bytes plus "Exif\0\0", hence tiff.size() + 8.
    put_be(segment, quint64(tiff.size() + 8), 2);
    segment.append("Exif\0\0", 6).append(tiff);
    return segment;
}

}  // namespace

// Encodes a 128 x 128 image, then rewrites the frame header so it declares width x height while
// the scan still holds 128 x 128 data; keep > 0 truncates the final bytes, EXIF included.
QByteArray patched_jpeg(int width, int height, bool progressive, int orientation, qsizetype keep) {
    // Busy pixels, so that the scan holds some kilobytes to cut into.
    QImage image(128, 128, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // A fixed-seed linear congruential generator, so every call yields the same bytes.
            noise = noise * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(noise >> 24), x * 2, y * 2));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    // Finds the first SOF0 or SOF2 marker after SOI; in it the two length bytes and the precision
    // byte come before height and width, hence offsets 5 to 8.
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const quint8 marker = quint8(bytes[i + 1]);
        if (quint8(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // Only 16 bits fit: height 70000 (0x11170) is written as 0x11, 0x70 and read back as
            // 4464.
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xff);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xff);
            break;
        }
    }
    // Inserted at offset 2, directly after SOI.
    if (orientation > 0) bytes.insert(2, exif_orientation(orientation));
    if (keep > 0) bytes.truncate(keep);
    return bytes;
}

// The SOS length at sos + 2 counts its own two bytes, so the result ends right after the scan
// header, before any entropy-coded data.
QByteArray jpeg_headers_only(int width, int height) {
    QByteArray jpeg = patched_jpeg(width, height, false);
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    const int length = (quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]);
    return jpeg.left(sos + 2 + length);
}

QByteArray damaged_png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 777;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(noise >> 24), x, y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    // One byte in the middle of the compressed rows, so that the chunk's CRC no longer matches.
    const qsizetype idat = bytes.indexOf("IDAT");
    // The big-endian chunk length sits in the four bytes before the type; the data starts at idat
    // + 4, and the bit flipped lies halfway through the first IDAT's data.
    const qsizetype length = (qsizetype(quint8(bytes[idat - 4])) << 24) |
                             (quint8(bytes[idat - 3]) << 16) | (quint8(bytes[idat - 2]) << 8) |
                             quint8(bytes[idat - 1]);
    bytes[idat + 4 + length / 2] = char(bytes[idat + 4 + length / 2] ^ 0x10);
    return bytes;
}

// An 8-bit greyscale PNG with zero pixels whose only damage is one checksum.
QByteArray png_wrong_checksum(int width, int height) {
    QByteArray png = PNG_SIGNATURE;
    png_chunk(png, "IHDR", png_ihdr(width, height, 8, 0));
    png_chunk(png, "IDAT", deflated_zero_rows(width, height));
    png_chunk(png, "IEND", {});
    // IEND's length field occupies the four bytes before its type, so eight bytes back is the
    // first byte of IDAT's CRC.
    const qsizetype crc = png.indexOf("IEND") - 8;
    png[crc] = char(png[crc] ^ 0x01);
    return png;
}

// A square screen holding count frames of frame x frame at (x, y); the image data written per
// frame is one pixel whatever the declared frame size.
QByteArray gif_frames(int screen, int frame, int x, int y, int count) {
    QByteArray gif("GIF89a", 6);
    put_le(gif, quint64(screen), 2);
    put_le(gif, quint64(screen), 2);
    gif.append(char(0x80)).append('\0').append('\0');  // two-colour table
    gif.append("\0\0\0\xff\xff\xff", 6);
    // The looping extension is only written when there is more than one frame.
    if (count > 1) gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\0\0\0", 19);
    for (int i = 0; i < count; ++i) {
        if (count > 1) gif.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // 100 ms
        gif.append(',');
        put_le(gif, quint64(x), 2);
        put_le(gif, quint64(y), 2);
        put_le(gif, quint64(frame), 2);
        put_le(gif, quint64(frame), 2);
        gif.append('\0');
        // Minimum code size 2: clear, index 0, end.
        gif.append("\x02\x02\x44\x01\x00", 5);
    }
    gif.append(';');
    return gif;
}

namespace {

// LZW data of `pixels` pixels of one index at minimum code size 2: a clear code before every two
// pixels keeps the codes at three bits; packed low bit first into sub-blocks.
QByteArray lzw_single_colour(int pixels, int index) {
    // With minimum code size 2, code 4 clears and code 5 ends; pixels = 3 gives 4, i, i, 4, i, 5,
    // six codes packed into 18 bits and three bytes.
    std::vector<int> codes;
    for (int i = 0; i < pixels; i += 2) {
        codes.push_back(4);
        codes.push_back(index);
        if (i + 1 < pixels) codes.push_back(index);
    }
    codes.push_back(5);
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    for (int code : codes) {
        // The accumulator never holds more than ten bits (seven left over plus three), so 32 bits
        // suffice.
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    }
    // Flushes the last partial byte.
    if (count > 0) packed.append(char(bits & 0xff));
    // The leading byte is the minimum code size; data follows in sub-blocks of at most 255 bytes,
    // each led by its length, then a zero-length terminator.
    QByteArray out("\x02", 1);
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    return out.append('\0');
}

}  // namespace

// Full-screen frames each filled with colour i % 4; at cut_frame the file stops after half that
// frame's data with no trailer, and a cut_frame outside 0 to count - 1 leaves the file whole.
QByteArray cut_gif(int side, int count, int cut_frame) {
    QByteArray gif("GIF89a", 6);
    put_le(gif, quint64(side), 2);
    put_le(gif, quint64(side), 2);
    gif.append(char(0x81)).append('\0').append('\0');  // four-colour table
    gif.append("\0\0\0\xff\0\0\0\xff\0\0\0\xff", 12);
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\0\0\0", 19);
    for (int i = 0; i < count; ++i) {
        gif.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // 100 ms
        gif.append(',');
        // Left and top offsets, both zero.
        put_le(gif, 0, 4);
        put_le(gif, quint64(side), 2);
        put_le(gif, quint64(side), 2);
        gif.append('\0');
        const QByteArray data = lzw_single_colour(side * side, i % 4);
        if (i == cut_frame) return gif + data.left(data.size() / 2);
        gif.append(data);
    }
    return gif.append(';');
}

// Row bytes round up to whole bytes: width 10 at 1 bit gives (10 + 7) / 8 = 2; the qsizetype cast
// keeps width * bits from overflowing int.
QByteArray zero_png(int width, int height, int bits) {
    QByteArray png = PNG_SIGNATURE;
    png_chunk(png, "IHDR", png_ihdr(width, height, bits, 0));
    png_chunk(png, "IDAT", deflated_zero_rows((qsizetype(width) * bits + 7) / 8, height));
    png_chunk(png, "IEND", {});
    return png;
}

// An 8-bit RGBA header followed by an IDAT holding only a two-byte zlib header and no IEND, so the
// declared size comes with no pixels.
QByteArray png_header_only(int width, int height) {
    QByteArray png = PNG_SIGNATURE;
    png_chunk(png, "IHDR", png_ihdr(width, height, 8, 6));
    png_chunk(png, "IDAT", QByteArray("\x78\x01", 2));
    return png;
}

QByteArray ico_around(const QByteArray& png) {
    QByteArray ico("\0\0\1\0\1\0", 6);
    ico.append('\0').append('\0').append('\0').append('\0');  // 256 x 256, no palette
    // One plane and 32 bits per pixel, then the PNG's size and its offset 22, the 6-byte header
    // plus the one 16-byte entry, so the PNG follows at once.
    put_le(ico, 1, 2);
    put_le(ico, 32, 2);
    put_le(ico, quint64(png.size()), 4);
    put_le(ico, 22, 4);
    return ico + png;
}

// The first frame is full size from IDAT; every later frame is 1 x 1 from fdAT, each shown for
// 1/10 s.
QByteArray apng_small_frames(int width, int height, int frames) {
    QByteArray png = PNG_SIGNATURE;
    png_chunk(png, "IHDR", png_ihdr(width, height, 8, 6));
    QByteArray actl;
    put_be(actl, quint64(frames), 4);
    put_be(actl, 0, 4);
    png_chunk(png, "acTL", actl);
    // fcTL and fdAT draw from one counter, so sequence numbers run 0, 1, 2, ... across both chunk
    // types.
    quint64 sequence = 0;
    const auto fctl = [&](int w, int h) {
        QByteArray body;
        put_be(body, sequence++, 4);
        put_be(body, quint64(w), 4);
        put_be(body, quint64(h), 4);
        put_be(body, 0, 8);              // x, y
        put_be(body, 1, 2);              // delay numerator
        put_be(body, 10, 2);             // delay denominator
        body.append('\0').append('\0');  // dispose none, blend source
        png_chunk(png, "fcTL", body);
    };
    fctl(width, height);
    png_chunk(png, "IDAT", deflated_zero_rows(qsizetype(width) * 4, height));
    // One compressed 1 x 1 RGBA row, reused by every later frame.
    const QByteArray pixel = deflated_zero_rows(4, 1);
    for (int i = 1; i < frames; ++i) {
        fctl(1, 1);
        QByteArray fdat;
        put_be(fdat, sequence++, 4);
        png_chunk(png, "fdAT", fdat + pixel);
    }
    png_chunk(png, "IEND", {});
    return png;
}

QByteArray webp_lossless_header(int width, int height) {
    QByteArray chunk("\x2f", 1);
    // Width - 1 and height - 1 take 14 bits each and bit 28 marks alpha; a width above 16384
    // spills into the height bits.
    const quint32 bits = quint32(width - 1) | (quint32(height - 1) << 14) | (1u << 28);
    put_le(chunk, bits, 4);
    // Seven zero bytes stand where the image data would be.
    chunk.append("\x00\x00\x00\x00\x00\x00\x00", 7);
    QByteArray webp("RIFF", 4);
    // The RIFF size counts "WEBP", the 8-byte chunk header and the 12-byte body; the body is even,
    // so no pad byte is needed.
    put_le(webp, quint64(4 + 8 + chunk.size()), 4);
    webp.append("WEBPVP8L", 8);
    put_le(webp, quint64(chunk.size()), 4);
    return webp + chunk;
}

namespace {

// Four bytes of a chunk's type, its length, its body and the pad byte to an even size.
QByteArray riff_chunk(const char* type, const QByteArray& body) {
    // The size field excludes the pad byte.
    QByteArray chunk(type, 4);
    put_le(chunk, quint64(body.size()), 4);
    chunk.append(body);
    if (body.size() % 2) chunk.append('\0');
    return chunk;
}

// A lossless 1 x 1 bitstream: no transform, no colour cache, no meta codes, five prefix codes of
// one symbol each (zero, alpha 255), so that the pixel takes no bits.
QByteArray vp8l_one_pixel() {
    QByteArray out("\x2f", 1);
    put_le(out, quint64(1) << 28, 4);  // width 1, height 1, alpha, version 0
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](quint64 value, int width) {
        bits |= value << count;
        count += width;
    };
    put(0, 1);  // no transform
    put(0, 1);  // no colour cache
    put(0, 1);  // no meta prefix codes
    for (int code = 0; code < 5; ++code) {
        put(1, 1);  // simple code
        put(0, 1);  // one symbol
        if (code == 3) {
            put(1, 1);
            put(255, 8);  // alpha
        } else {
            put(0, 1);
            put(0, 1);
        }
    }
    // The bits total 3 + 4 × 4 + 11 = 30, so four bytes are written and the bitstream is 9 bytes
    // long, an odd size that riff_chunk pads.
    for (int i = 0; i < count; i += 8) out.append(char((bits >> i) & 0xff));
    return out;
}

}  // namespace

// A side x side canvas whose frames are each the same 1 x 1 lossless pixel at the origin, shown
// for 100 ms.
QByteArray webp_animation(int side, int frames) {
    QByteArray vp8x;
    vp8x.append(char(0x12)).append(QByteArray(3, '\0'));  // animation, alpha
    put_le(vp8x, quint64(side - 1), 3);
    put_le(vp8x, quint64(side - 1), 3);
    QByteArray body("WEBP", 4);
    body.append(riff_chunk("VP8X", vp8x));
    QByteArray anim;
    // Background colour 0 and loop count 0.
    put_le(anim, 0, 4);
    put_le(anim, 0, 2);
    body.append(riff_chunk("ANIM", anim));
    const QByteArray frame = riff_chunk("VP8L", vp8l_one_pixel());
    for (int i = 0; i < frames; ++i) {
        QByteArray anmf;
        put_le(anmf, 0, 6);    // x, y
        put_le(anmf, 0, 6);    // width - 1, height - 1
        put_le(anmf, 100, 3);  // duration
        anmf.append('\0');     // blend, no dispose
        body.append(riff_chunk("ANMF", anmf + frame));
    }
    QByteArray webp("RIFF", 4);
    // The RIFF size counts the whole body, "WEBP" included.
    put_le(webp, quint64(body.size()), 4);
    return webp + body;
}

QByteArray exr_header_only(int width, int height) {
    QByteArray exr("\x76\x2f\x31\x01\x02\0\0\0", 8);
    // Each attribute is its name, a NUL, its type, a NUL, a four-byte value size and the value.
    const auto attribute = [&exr](const char* name, const char* type, const QByteArray& value) {
        exr.append(name).append('\0').append(type).append('\0');
        put_le(exr, quint64(value.size()), 4);
        exr.append(value);
    };
    // One channel named Y of half floats with sampling 1 x 1; the list ends with a NUL.
    QByteArray channels("Y\0", 2);
    put_le(channels, 1, 4);  // half
    put_le(channels, 0, 4);  // linear, reserved
    put_le(channels, 1, 4);
    put_le(channels, 1, 4);
    channels.append('\0');
    attribute("channels", "chlist", channels);
    attribute("compression", "compression", QByteArray(1, '\0'));
    QByteArray window;
    put_le(window, 0, 8);
    put_le(window, quint64(width - 1), 4);
    put_le(window, quint64(height - 1), 4);
    attribute("dataWindow", "box2i", window);
    attribute("displayWindow", "box2i", window);
    attribute("lineOrder", "lineOrder", QByteArray(1, '\0'));
    QByteArray one;
    // 1.0 as an IEEE-754 single.
    put_le(one, 0x3f800000, 4);
    attribute("pixelAspectRatio", "float", one);
    attribute("screenWindowCenter", "v2f", QByteArray(8, '\0'));
    attribute("screenWindowWidth", "float", one);
    exr.append('\0');
    // Every line's offset points at one line whose data is cut after its first bytes.
    const quint64 line = quint64(exr.size()) + 8 * quint64(height);
    for (int y = 0; y < height; ++y) put_le(exr, line, 8);
    // The line record gives y = 0 and a data size of two bytes per pixel, but only 64 bytes
    // follow, so any width above 32 leaves it short.
    put_le(exr, 0, 4);
    put_le(exr, quint64(width) * 2, 4);
    return exr.append(QByteArray(64, '\0'));
}

QByteArray tiff_sizes_patched(const QByteArray& tiff, quint32 width, quint32 height) {
    QByteArray out = tiff;
    // Byte order comes from the header: "II" is little-endian, anything else is read as
    // big-endian.
    const bool little = tiff.startsWith("II");
    const auto get = [&](qsizetype at, int bytes) {
        quint64 value = 0;
        // Reads past the end of the buffer stop early, yielding only the bytes present.
        for (int i = 0; i < bytes && at + i < out.size(); ++i) {
            const quint64 byte = quint8(out[at + i]);
            value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    };
    const auto set = [&](qsizetype at, int bytes, quint64 value) {
        for (int i = 0; i < bytes; ++i)
            out[at + (little ? i : bytes - 1 - i)] = char((value >> (8 * i)) & 0xff);
    };
    // IFD offsets are walked from a stack seeded with the header's first offset; zero,
    // out-of-range and already seen offsets are skipped, so looping chains end.
    std::vector<quint64> pending{get(4, 4)};
    std::vector<quint64> seen;
    while (!pending.empty()) {
        const quint64 ifd = pending.back();
        pending.pop_back();
        if (ifd == 0 || ifd + 2 > quint64(out.size()) ||
            std::find(seen.begin(), seen.end(), ifd) != seen.end())
            continue;
        seen.push_back(ifd);
        const int entries = int(get(qsizetype(ifd), 2));
        for (int e = 0; e < entries; ++e) {
            const qsizetype at = qsizetype(ifd) + 2 + 12 * e;
            const quint64 tag = get(at, 2);
            const quint64 type = get(at + 2, 2);
            // SHORT values hold two bytes and are clamped to 0xffff; every other type is written
            // as four bytes.
            const int size = type == 3 ? 2 : 4;
            if (tag == 0x100 || tag == 0x101) {
                const quint32 value = tag == 0x100 ? width : height;
                set(at + 8, size, size == 2 ? std::min<quint32>(value, 0xffff) : value);
            }
            if (tag == 0x14a) {  // SubIFDs
                const quint64 count = get(at + 4, 4);
                // With one SubIFD the offset sits in the value field; otherwise the field points
                // at a list, of which at most 16 are followed.
                if (count == 1) {
                    pending.push_back(get(at + 8, 4));
                } else {
                    const quint64 list = get(at + 8, 4);
                    for (quint64 i = 0; i < count && i < 16; ++i)
                        pending.push_back(get(qsizetype(list + 4 * i), 4));
                }
            }
        }
        // The next-IFD offset follows the entries.
        pending.push_back(get(qsizetype(ifd) + 2 + 12 * entries, 4));
    }
    return out;
}

QByteArray cut_sun_raster() {
    QByteArray sun;
    put_be(sun, 0x59a66a95, 4);
    put_be(sun, 64, 4);  // width
    put_be(sun, 64, 4);  // height
    put_be(sun, 8, 4);   // depth
    // The image data length, 64 × 64 bytes at 8 bits per pixel.
    put_be(sun, 4096, 4);
    put_be(sun, 1, 4);  // standard type
    sun.append("\0\0\0\0\0\0", 6);
    return sun;  // 30 bytes: the colour-map length is cut in half
}

QByteArray cut_qoi(int width, int height, qsizetype keep) {
    QByteArray qoi("qoif", 4);
    put_be(qoi, quint64(width), 4);
    put_be(qoi, quint64(height), 4);
    // Four channels, colour-space byte 0, ending the 14-byte header.
    qoi.append('\4').append('\0');
    // Runs of the starting pixel, then the cut.
    while (qoi.size() < keep) qoi.append(char(0xfd));
    // keep below 14 cuts into the header itself; keep = 20 leaves the header and six run bytes.
    return qoi.left(keep);
}

QByteArray fits_header_only(bool with_end) {
    QByteArray fits;
    QList<QByteArray> cards = {"SIMPLE  =                    T", "BITPIX  =                    8",
                               "NAXIS   =                    2", "NAXIS1  =                  640",
                               "NAXIS2  =                  480"};
    // Only with END is the header padded to a full 2880-byte block; without it the header never
    // closes.
    if (with_end) cards << "END";
    for (const QByteArray& card : cards) fits += card.leftJustified(80, ' ');
    if (with_end) fits = fits.leftJustified(2880, ' ');
    return fits + QByteArray(100, '\x7f');  // a few rows of the 480 declared
}

// Declares a 64 x 64 bitmap but stops after four values inside the bits array.
QByteArray cut_xbm() {
    return "#define cut_width 64\n#define cut_height 64\nstatic char cut_bits[] = {\n"
           "0x00, 0x11, 0x22, 0x33,";
}

}  // namespace orvane::testing
