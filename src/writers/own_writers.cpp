/*
 * Encodes 8-bit RGB or RGBA Pixels as TGA, BMP, QOI and ICO files by hand, and patches a density
 * into a written BMP. Each encoder runs check first, then writes a fixed header with the byte
 * helpers (little-endian, big-endian for QOI), then the pixels in its format's order. TGA rows go
 * top-down and run-length encoded, BMP and ICO rows go bottom-up in BGR(A) order, and QOI pixels
 * go through its op codes. Failures throw std::runtime_error with the reason.
 */
#include "writers/own_writers.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace orvane::viewer {

namespace {

// Writes the low 16 bits of v, least significant byte first.
void put16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}
void put32be(QByteArray& out, quint32 v) {
    for (int i = 3; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
}

// Rejects empty sizes, band counts other than 3 or 4, and data shorter than width × height ×
// bands; longer data is accepted and its surplus ignored.
void check(const Pixels& image) {
    if (image.width <= 0 || image.height <= 0 || (image.bands != 3 && image.bands != 4) ||
        image.data.size() < qsizetype(image.width) * image.height * image.bands)
        throw std::runtime_error("imagem inválida para gravar");
}

// One pixel in TGA's order (BGR or BGRA).
void put_tga_pixel(QByteArray& out, const uchar* p, int bands) {
    out.append(char(p[2]));
    out.append(char(p[1]));
    out.append(char(p[0]));
    if (bands == 4) out.append(char(p[3]));
}

}  // namespace

QByteArray tga_bytes(const Pixels& image) {
    check(image);
    // Width and height are 16-bit header fields.
    if (image.width > 65535 || image.height > 65535)
        throw std::runtime_error("TGA não aceita imagens maiores que 65535 pixels");
    const int bands = image.bands;
    QByteArray out;
    out.append(char(0));   // no identification field
    out.append(char(0));   // no colour map
    out.append(char(10));  // run-length encoded true colour
    // Five zero bytes of colour-map specification, followed by the zero x and y origin.
    out.append(QByteArray(5, '\0'));
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width);
    put16(out, image.height);
    // Bits per pixel: 24 or 32.
    out.append(char(bands * 8));
    out.append(char(0x20 | (bands == 4 ? 8 : 0)));  // top-left origin, alpha bits
    // Packets never cross a row, as readers expect.
    for (int y = 0; y < image.height; ++y) {
        const uchar* row = image.row(y);
        int x = 0;
        while (x < image.width) {
            auto same = [&](int a, int b) {
                return std::equal(row + a * bands, row + (a + 1) * bands, row + b * bands);
            };
            // A run packet holds 2 to 128 identical pixels, with the count minus one in its low 7
            // bits and the high bit set. Example: three equal pixels give the header 0x82 followed
            // by one pixel.
            int run = 1;
            while (x + run < image.width && run < 128 && same(x, x + run)) ++run;
            if (run > 1) {
                out.append(char(0x80 | (run - 1)));
                put_tga_pixel(out, row + x * bands, bands);
                x += run;
                continue;
            }
            // A raw packet grows until it would reach a pair of equal pixels, which are left to
            // start the next run. Example: the row A A A B C D D gives a run 0x82, then a raw
            // packet B C with header 0x01, then a run D D with 0x81.
            int raw = 1;
            while (x + raw < image.width && raw < 128 &&
                   !(x + raw + 1 < image.width && same(x + raw, x + raw + 1)))
                ++raw;
            out.append(char(raw - 1));
            for (int i = 0; i < raw; ++i) put_tga_pixel(out, row + (x + i) * bands, bands);
            x += raw;
        }
    }
    return out;
}

QByteArray bmp_bytes(const Pixels& image) {
    check(image);
    // A 4-band image is written with alpha only when some pixel is not fully opaque; otherwise it
    // becomes 24 bits and its alpha is dropped.
    bool alpha = false;
    if (image.bands == 4)
        for (int y = 0; y < image.height && !alpha; ++y)
            for (int x = 0; x < image.width && !alpha; ++x) alpha = image.row(y)[x * 4 + 3] != 255;
    const int bytes_per_pixel = alpha ? 4 : 3;
    // Each row is padded to a multiple of 4 bytes: 5 pixels at 3 bytes make 15 bytes, padded to
    // 16.
    const int stride = (image.width * bytes_per_pixel + 3) / 4 * 4;
    const quint32 header = alpha ? 108 : 40;  // BITMAPV4HEADER carries the alpha mask
    const quint32 offset = 14 + header;
    const quint64 size = quint64(offset) + quint64(stride) * quint64(image.height);
    // The file size field is 32 bits, so larger outputs are refused.
    if (size > 0xFFFFFFFFu) throw std::runtime_error("imagem grande demais para BMP");
    QByteArray out;
    out.reserve(qsizetype(size));
    out.append("BM", 2);
    put32(out, quint32(size));
    // The two reserved 16-bit fields, written as one zero.
    put32(out, 0);
    put32(out, offset);
    put32(out, header);
    put32(out, quint32(image.width));
    put32(out, quint32(image.height));  // positive: bottom-up rows
    // One plane, then the bits per pixel.
    put16(out, 1);
    put16(out, bytes_per_pixel * 8);
    put32(out, alpha ? 3 : 0);  // BI_BITFIELDS or BI_RGB
    put32(out, quint32(stride) * quint32(image.height));
    put32(out, 2835);  // 72 dots per inch, in dots per metre
    put32(out, 2835);
    // Zero colours used and zero important colours: there is no palette.
    put32(out, 0);
    put32(out, 0);
    if (alpha) {
        put32(out, 0x00FF0000);  // red, green, blue and alpha masks
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        out.append("BGRs", 4);                  // LCS_sRGB, stored little-endian
        out.append(QByteArray(36 + 12, '\0'));  // end points and gamma, unused for sRGB
    }
    const QByteArray padding(stride - image.width * bytes_per_pixel, '\0');
    for (int y = image.height - 1; y >= 0; --y) {
        const uchar* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            // Stepping by image.bands, not bytes_per_pixel, skips the alpha of an opaque 4-band
            // image.
            const uchar* p = row + x * image.bands;
            out.append(char(p[2]));
            out.append(char(p[1]));
            out.append(char(p[0]));
            if (alpha) out.append(char(p[3]));
        }
        out.append(padding);
    }
    return out;
}

QByteArray with_bmp_density(const QByteArray& bmp, const QByteArray& source, bool swap_sides) {
    // The information header follows the 14-byte file header; from 40 bytes on it holds the
    // horizontal and vertical pixels per metre at 24 and 28.
    constexpr qsizetype header = 14, density = header + 24;
    // Reads a little-endian 32-bit value at position at.
    const auto u32 = [](const QByteArray& bytes, qsizetype at) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | uchar(bytes.at(at + i));
        return v;
    };
    // Returns bmp unchanged when either file is too short, source is not a BMP, or either
    // information header is under 40 bytes, which leaves no density fields.
    if (source.size() < density + 8 || bmp.size() < density + 8 || !source.startsWith("BM") ||
        u32(source, header) < 40 || u32(bmp, header) < 40)
        return bmp;
    quint32 x = u32(source, density), y = u32(source, density + 4);
    if (x == 0 || y == 0 || x > 0x7FFFFFFFu || y > 0x7FFFFFFFu) return bmp;  // signed in the file
    // A quarter turn exchanges width and height, so the two densities are exchanged too.
    if (swap_sides) std::swap(x, y);
    QByteArray values;
    put32(values, x);
    put32(values, y);
    QByteArray out = bmp;
    // Overwrites the 8 density bytes at offset 38 in a copy, leaving bmp itself as it was.
    out.replace(density, 8, values);
    return out;
}

QByteArray qoi_bytes(const Pixels& image) {
    check(image);
    const int bands = image.bands;
    QByteArray out;
    // Reserves for the largest possible output: the 14-byte header, at most bands + 1 bytes per
    // pixel, and the 8-byte end marker.
    out.reserve(14 + qsizetype(image.width) * image.height * (bands + 1) + 8);
    out.append("qoif", 4);
    put32be(out, quint32(image.width));
    put32be(out, quint32(image.height));
    out.append(char(bands));
    out.append(char(0));  // sRGB with linear alpha
    // The 64-slot table of recent pixels starts all zero, and prev starts as opaque black, the
    // starting state the QOI format defines for decoders as well.
    std::array<std::array<uchar, 4>, 64> seen{};
    std::array<uchar, 4> prev{0, 0, 0, 255};
    int run = 0;
    const qsizetype count = qsizetype(image.width) * image.height;
    const uchar* data = reinterpret_cast<const uchar*>(image.data.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const uchar* p = data + i * bands;
        const std::array<uchar, 4> px{p[0], p[1], p[2], bands == 4 ? p[3] : uchar(255)};
        // A pixel equal to the previous one lengthens the run. The run is written when it reaches
        // 62, the most one op holds, or at the last pixel, with its length minus one in the low 6
        // bits.
        if (px == prev) {
            ++run;
            if (run == 62 || i == count - 1) {
                out.append(char(0xC0 | (run - 1)));
                run = 0;
            }
            continue;
        }
        // A pending run is written before any different pixel.
        if (run > 0) {
            out.append(char(0xC0 | (run - 1)));
            run = 0;
        }
        // Example: opaque white gives 255 × 26 = 6630, and 6630 % 64 = 38.
        const int slot = (px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64;
        // A pixel already in its slot is written as the one-byte index op.
        if (seen[slot] == px) {
            out.append(char(slot));
        } else {
            seen[slot] = px;
            if (px[3] == prev[3]) {
                const int dr = int(px[0]) - prev[0], dg = int(px[1]) - prev[1],
                          db = int(px[2]) - prev[2];
                // Differences wrap modulo 256: going from 255 to 0 gives -255, which wraps to 1.
                const auto wrap = [](int v) { return int(qint8(uchar(v))); };
                const int vr = wrap(dr), vg = wrap(dg), vb = wrap(db);
                const int vg_r = vr - vg, vg_b = vb - vg;
                // When all three differences lie in -2..1, one byte holds them, each biased by 2
                // into two bits.
                if (vr >= -2 && vr <= 1 && vg >= -2 && vg <= 1 && vb >= -2 && vb <= 1) {
                    out.append(char(0x40 | ((vr + 2) << 4) | ((vg + 2) << 2) | (vb + 2)));
                } else if (vg_r >= -8 && vg_r <= 7 && vg >= -32 && vg <= 31 && vg_b >= -8 &&
                           vg_b <= 7) {
                    // Green difference in -32..31, with red and blue within -8..7 of it: two
                    // bytes, biased by 32 and by 8.
                    out.append(char(0x80 | (vg + 32)));
                    out.append(char(((vg_r + 8) << 4) | (vg_b + 8)));
                } else {
                    // Otherwise the full RGB, since the alpha is unchanged.
                    out.append(char(0xFE));
                    out.append(char(px[0]));
                    out.append(char(px[1]));
                    out.append(char(px[2]));
                }
            } else {
                // A changed alpha always takes the full RGBA op.
                out.append(char(0xFF));
                for (uchar c : px) out.append(char(c));
            }
        }
        prev = px;
    }
    // End marker: seven zero bytes, then 1.
    out.append(QByteArray(7, '\0'));
    out.append(char(1));
    return out;
}

QByteArray ico_bytes(const std::vector<Pixels>& entries) {
    if (entries.empty()) throw std::runtime_error("a imagem é pequena demais para um ícone");
    QByteArray head, body;
    put16(head, 0);
    put16(head, 1);  // icon
    put16(head, int(entries.size()));
    // The first entry's data starts after the 6-byte header and one 16-byte directory entry per
    // image: 6 + 16 × 3 = 54 for three images.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Pixels& e : entries) {
        check(e);
        if (e.width != e.height || e.width > 256)
            throw std::runtime_error("entrada de ícone inválida");
        const int side = e.width;
        // The AND mask has 1 bit per pixel, with rows padded to 4 bytes: a 48-pixel side gives (48
        // + 31) / 32 × 4 = 8 bytes.
        const int mask_stride = ((side + 31) / 32) * 4;
        // A 32-bit device-independent bitmap, rows bottom-up, then the (unused) AND mask.
        QByteArray dib;
        put32(dib, 40);
        put32(dib, quint32(side));
        put32(dib, quint32(side * 2));  // colour rows plus mask rows
        put16(dib, 1);
        put16(dib, 32);
        put32(dib, 0);
        // Size of the pixel data: 4 bytes per pixel plus the mask rows.
        put32(dib, quint32(side * side * 4 + mask_stride * side));
        // Zero densities and zero colour counts.
        for (int i = 0; i < 4; ++i) put32(dib, 0);
        for (int y = side - 1; y >= 0; --y) {
            const uchar* row = e.row(y);
            for (int x = 0; x < side; ++x) {
                const uchar* p = row + x * e.bands;
                dib.append(char(p[2]));
                dib.append(char(p[1]));
                dib.append(char(p[0]));
                // 3-band images are given an opaque alpha.
                dib.append(char(e.bands == 4 ? p[3] : 255));
            }
        }
        // The mask is all zero, leaving transparency to the alpha channel.
        dib.append(QByteArray(qsizetype(mask_stride) * side, '\0'));
        // A 256-pixel side is stored as 0, since the field is one byte.
        head.append(char(side == 256 ? 0 : side));
        head.append(char(side == 256 ? 0 : side));
        head.append(char(0));  // no palette
        head.append(char(0));
        put16(head, 1);
        put16(head, 32);
        put32(head, quint32(dib.size()));
        put32(head, offset);
        // Each entry's offset is where the data of the entries before it ends.
        offset += quint32(dib.size());
        body.append(dib);
    }
    return head + body;
}

}  // namespace orvane::viewer
