#include "decoders/codec_set/rgbe_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QList>
#include <QString>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec_set/band_reducer.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr std::size_t MAX_HEADER_BYTES = 64 * 1024;

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("Radiance: ") + QString::fromUtf8(what));
}

// The resolution line: two axes, the first the slow one ("-Y 480 +X 640" is the usual one).
struct Axes {
    bool slow_is_y = true;
    // Whether the axis runs from the image's first row or column: "-Y" (top to bottom) and "+X"
    // (left to right) do; "+Y" and "-X" run backwards.
    bool slow_forward = true;
    bool fast_forward = true;
    std::size_t slow = 0;
    std::size_t fast = 0;
};

Axes parse_resolution(const QByteArray& line) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() != 4) fail("linha de resolução inválida");
    auto axis = [](const QByteArray& p) -> int {
        if (p.size() != 2 || (p[0] != '-' && p[0] != '+') || (p[1] != 'X' && p[1] != 'Y')) return 0;
        return p[1] == 'Y' ? 2 : 1;
    };
    const int a = axis(parts[0]);
    const int b = axis(parts[2]);
    if (a == 0 || b == 0 || a == b) fail("linha de resolução inválida");
    bool ok1 = false, ok2 = false;
    const qulonglong n1 = parts[1].toULongLong(&ok1);
    const qulonglong n2 = parts[3].toULongLong(&ok2);
    if (!ok1 || !ok2 || n1 == 0 || n2 == 0 || n1 > MAX_ARRAY_PIXELS || n2 > MAX_ARRAY_PIXELS)
        fail("linha de resolução inválida");
    Axes axes;
    axes.slow_is_y = a == 2;
    axes.slow_forward = (parts[0][0] == '-') == (a == 2);
    axes.fast_forward = (parts[2][0] == '-') == (b == 2);
    axes.slow = std::size_t(n1);
    axes.fast = std::size_t(n2);
    return axes;
}

// One scanline of `width` RGBE quadruples.
void read_scanline(ByteReader& in, std::uint8_t* out, std::size_t width) {
    if (width >= 8 && width < 32768 && in.remaining() >= 4) {
        const std::uint8_t* p = in.data() + in.pos();
        if (p[0] == 2 && p[1] == 2 && (p[2] & 0x80) == 0) {
            if ((std::size_t(p[2]) << 8 | p[3]) != width) fail("linha codificada inválida");
            in.skip(4);
            // New-style: each of the four components run-length coded on its own.
            for (int c = 0; c < 4; ++c) {
                std::size_t x = 0;
                while (x < width) {
                    std::size_t n = in.u8();
                    if (n > 128) {
                        n -= 128;
                        if (n > width - x) fail("repetição fora da linha");
                        const std::uint8_t v = in.u8();
                        for (std::size_t i = 0; i < n; ++i) out[(x + i) * 4 + c] = v;
                    } else {
                        if (n == 0 || n > width - x) fail("sequência fora da linha");
                        const std::uint8_t* src = in.take(n);
                        for (std::size_t i = 0; i < n; ++i) out[(x + i) * 4 + c] = src[i];
                    }
                    x += n;
                }
            }
            return;
        }
    }
    // Flat pixels, with old-style runs (1, 1, 1, count) repeating the previous pixel.
    std::size_t x = 0;
    int shift = 0;
    while (x < width) {
        const std::uint8_t* p = in.take(4);
        if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
            if (x == 0) fail("repetição no início da linha");
            const std::size_t n = std::size_t(p[3]) << shift;
            if (n > width - x) fail("repetição fora da linha");
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(out + (x + i) * 4, out + (x - 1) * 4, 4);
            x += n;
            shift += 8;
            if (shift > 24) fail("repetição inválida");
        } else {
            std::memcpy(out + x * 4, p, 4);
            ++x;
            shift = 0;
        }
    }
}

// One RGBE (or XYZE) quadruple to linear RGB.
void to_linear(const std::uint8_t* q, bool xyz, float* d) {
    if (q[3] == 0) {
        d[0] = d[1] = d[2] = 0.0f;
        return;
    }
    const float scale = std::ldexp(1.0f, int(q[3]) - (128 + 8));
    float a = (q[0] + 0.5f) * scale, b = (q[1] + 0.5f) * scale, c = (q[2] + 0.5f) * scale;
    if (xyz) {
        // CIE XYZ to linear sRGB primaries.
        const float r = 3.2404542f * a - 1.5371385f * b - 0.4985314f * c;
        const float g = -0.9692660f * a + 1.8760108f * b + 0.0415560f * c;
        const float bl = 0.0556434f * a - 0.2040259f * b + 1.0572252f * c;
        a = r, b = g, c = bl;
    }
    d[0] = a;
    d[1] = b;
    d[2] = c;
}

}  // namespace

SampleArray decode_rgbe(const QByteArray& bytes) {
    ByteReader in(bytes, "Radiance");
    // Header: text lines up to an empty line, then the resolution line.
    bool xyz = false;
    bool seen_any = false;
    while (true) {
        const qsizetype end = bytes.indexOf('\n', qsizetype(in.pos()));
        if (end < 0 || std::size_t(end) > MAX_HEADER_BYTES) fail("cabeçalho inválido");
        const QByteArray line = bytes.mid(qsizetype(in.pos()), end - qsizetype(in.pos())).trimmed();
        in.seek(std::size_t(end) + 1);
        if (line.isEmpty()) {
            if (seen_any) break;
            continue;
        }
        if (!seen_any && !line.startsWith("#?") && !line.startsWith("FORMAT=") &&
            !line.startsWith('#') && !line.contains('='))
            fail("não é Radiance");
        seen_any = true;
        if (line.startsWith("FORMAT=")) {
            const QByteArray format = line.mid(7);
            if (format == "32-bit_rle_xyze")
                xyz = true;
            else if (format != "32-bit_rle_rgbe")
                fail("formato de pixel desconhecido");
        }
    }
    const qsizetype end = bytes.indexOf('\n', qsizetype(in.pos()));
    if (end < 0) fail("arquivo truncado");
    const Axes axes = parse_resolution(bytes.mid(qsizetype(in.pos()), end - qsizetype(in.pos())));
    in.seek(std::size_t(end) + 1);

    const std::size_t width = axes.slow_is_y ? axes.fast : axes.slow;
    const std::size_t height = axes.slow_is_y ? axes.slow : axes.fast;
    // Every pixel takes at least one byte of file data even when run-length coded; refuse sizes
    // the data cannot hold before allocating.
    if (double(width) * double(height) > double(in.remaining()) * 128) fail("arquivo truncado");
    // Scanlines stored top to bottom (the usual order) are reduced band by band when the image is
    // above the display limit; the other orders are kept whole.
    const bool in_rows = axes.slow_is_y && axes.slow_forward;
    if (!in_rows) SampleArray::check_size(width, height, 3, SampleType::Float32);
    BandReducer rows(in_rows ? width : 1, in_rows ? height : 1, 3, SampleType::Float32);
    SampleArray whole;
    if (!in_rows) whole = SampleArray({height, width, 3}, SampleType::Float32);
    std::vector<std::uint8_t> line(axes.fast * 4);
    for (std::size_t s = 0; s < axes.slow; ++s) {
        read_scanline(in, line.data(), axes.fast);
        float* row = in_rows ? reinterpret_cast<float*>(rows.row()) : nullptr;
        for (std::size_t f = 0; f < axes.fast; ++f) {
            const std::size_t si = axes.slow_forward ? s : axes.slow - 1 - s;
            const std::size_t fi = axes.fast_forward ? f : axes.fast - 1 - f;
            const std::size_t y = axes.slow_is_y ? si : fi;
            const std::size_t x = axes.slow_is_y ? fi : si;
            float* d = in_rows ? row + x * 3 : whole.data<float>() + (y * width + x) * 3;
            to_linear(line.data() + f * 4, xyz, d);
        }
        if (in_rows) rows.push();
    }
    if (in_rows) return rows.take();
    return whole;
}

}  // namespace orvane::decoders
