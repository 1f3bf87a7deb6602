/*
 * Reads the flattened composite of a Photoshop PSD or PSB file without touching its layers. The
 * header is followed by the mode data, which holds the palette of indexed documents, the image
 * resources, where only the ICC profile is kept, and the layer section, which is skipped. After
 * that come at most five planes of image data, stored raw, run-length coded or deflated, with or
 * without prediction. Every plane is brought to 8 bits and then combined by colour mode into a
 * SampleArray. Documents above the display limit go through reduced_planes, which shrinks each
 * plane row by row as it is read. Every failure throws LoadError.
 */
#include "decoders/psd/psd_composite_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QFile>
#include <QString>

#include "decoders/array_image.h"
#include "decoders/codec_set/band_reducer.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/packbits.h"
#include "decoders/codec_set/zlib_inflate.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// The colour-mode numbers as the header stores them.
constexpr int MODE_BITMAP = 0;
constexpr int MODE_GREY = 1;
constexpr int MODE_INDEXED = 2;
constexpr int MODE_RGB = 3;
constexpr int MODE_CMYK = 4;
constexpr int MODE_DUOTONE = 8;
constexpr int MODE_LAB = 9;

// Compressed data never expands beyond these ratios; a header asking for more is lying.
constexpr std::uint64_t PACKBITS_MAX_RATIO = 64;
// The checks compare against what is left in the file: 1 MiB of deflated data may claim at most
// 1032 MiB unpacked.
constexpr std::uint64_t ZLIB_MAX_RATIO = 1032;
// The format's own limit on each side (large documents); smaller documents allow 30000.
constexpr std::uint64_t MAX_SIDE = 300000;

// Never returns, so callers can use it where a value would otherwise be needed.
[[noreturn]] void fail(const char* text) {
    throw LoadError(QString::fromUtf8(text));
}

// Wraps the device with reads that are checked against what is left; a short file throws "arquivo
// truncado" instead of returning partial data.
class Input {
  public:
    explicit Input(QIODevice& device) : device_(device) {}

    std::uint64_t remaining() const {
        // A position past the end gives 0 rather than a negative count.
        const qint64 left = device_.size() - device_.pos();
        return left > 0 ? std::uint64_t(left) : 0;
    }
    QByteArray read(std::uint64_t n) {
        if (n > remaining()) fail("PSD: arquivo truncado");
        QByteArray bytes = device_.read(qint64(n));
        if (std::uint64_t(bytes.size()) != n) fail("PSD: arquivo truncado");
        return bytes;
    }
    void skip(std::uint64_t n) {
        if (n > remaining() || !device_.seek(device_.pos() + qint64(n)))
            fail("PSD: arquivo truncado");
    }
    // Big-endian: the bytes 00 01 00 02 give 65538.
    std::uint64_t be(int bytes) {
        const QByteArray b = read(std::uint64_t(bytes));
        std::uint64_t v = 0;
        for (char c : b) v = (v << 8) | std::uint8_t(c);
        return v;
    }

  private:
    QIODevice& device_;
};

struct Header {
    bool psb = false;
    std::uint64_t channels = 0;
    std::uint64_t height = 0;
    std::uint64_t width = 0;
    int depth = 0;
    int mode = 0;
};

Header read_header(Input& in) {
    // Signature at 0, version at 4 (2 marks PSB), channels at 12, height at 14, width at 18, depth
    // at 22 and mode at 24; bytes 6 to 11 are not read.
    const QByteArray head = in.read(26);
    if (std::memcmp(head.constData(), "8BPS", 4) != 0) fail("não é PSD");
    auto be = [&](int offset, int size) {
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | std::uint8_t(head[offset + i]);
        return v;
    };
    Header h;
    h.psb = be(4, 2) == 2;
    h.channels = be(12, 2);
    h.height = be(14, 4);
    h.width = be(18, 4);
    h.depth = int(be(22, 2));
    h.mode = int(be(24, 2));
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32)
        throw LoadError(QStringLiteral("PSD: profundidade %1 não suportada").arg(h.depth));
    // Photoshop speaks of 56 channels at most, but documents with more alpha channels exist; only
    // the colour planes and the first alpha are read.
    if (h.channels == 0) fail("PSD: número de canais inválido");
    if (h.width > MAX_SIDE || h.height > MAX_SIDE)
        throw LoadError(QStringLiteral("imagem grande demais"));
    // Documents above the display limit are reduced while they are read; the reduced size must
    // fit the array limits.
    const auto factor = std::uint64_t(reduction_factor(h.width, h.height));
    // The rounded-up reduced size is checked with at most five channels: 40000 x 30001 with a
    // factor of 4 checks 10000 x 7501.
    SampleArray::check_size((h.width + factor - 1) / factor, (h.height + factor - 1) / factor,
                            std::min<std::uint64_t>(h.channels, 5), SampleType::UInt8);
    return h;
}

// Photoshop's 32-bit prediction: each row was split into byte planes (all first bytes, then all
// second bytes ...) and delta-coded byte by byte. Undo both and leave big-endian floats.
void undo_float_prediction(std::uint8_t* data, std::size_t rows, std::size_t width) {
    // Both steps work on a row at a time. A running byte sum restores the planes, and the gather
    // then puts byte b of pixel x, found at p[b * width + x], back together. With width 2, a0 a1
    // b0 b1 c0 c1 d0 d1 becomes a0 b0 c0 d0 a1 b1 c1 d1.
    const std::size_t row_bytes = width * 4;
    std::vector<std::uint8_t> row(row_bytes);
    for (std::size_t r = 0; r < rows; ++r) {
        std::uint8_t* p = data + r * row_bytes;
        for (std::size_t i = 1; i < row_bytes; ++i) p[i] = std::uint8_t(p[i] + p[i - 1]);
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t b = 0; b < 4; ++b) row[x * 4 + b] = p[b * width + x];
        std::memcpy(p, row.data(), row_bytes);
    }
}

// 16-bit prediction: each value was replaced by its difference from its left neighbour.
void undo_u16_prediction(std::uint8_t* data, std::size_t rows, std::size_t width) {
    for (std::size_t r = 0; r < rows; ++r) {
        std::uint8_t* p = data + r * width * 2;
        std::uint16_t sum = 0;
        for (std::size_t x = 0; x < width; ++x) {
            // The sum wraps modulo 65536: stored deltas 5 then 65535 give 5 then 4.
            sum = std::uint16_t(sum + ((p[2 * x] << 8) | p[2 * x + 1]));
            p[2 * x] = std::uint8_t(sum >> 8);
            p[2 * x + 1] = std::uint8_t(sum);
        }
    }
}

// The first `planes` planes of the image data (`needed` bytes once unpacked), for the compression
// method already read.
std::vector<std::uint8_t> decompress(Input& in, const Header& h, int method, std::size_t planes,
                                     std::uint64_t needed) {
    // The whole unpacked size is checked before anything is read or allocated.
    if (needed > MAX_ARRAY_BYTES) throw LoadError(QStringLiteral("imagem grande demais"));
    auto cast = [](const QByteArray& b) {
        return reinterpret_cast<const std::uint8_t*>(b.constData());
    };
    // Method 0 is raw, 1 run-length coded, and 2 and 3 deflated, with 3 also predicted.
    if (method == 0) {
        const QByteArray raw = in.read(needed);
        return std::vector<std::uint8_t>(cast(raw), cast(raw) + raw.size());
    }
    require_codec_set();
    if (method == 1) {
        // Skips the byte-count table of every channel's rows (2 bytes each in PSD, 4 in PSB); the
        // rest of the file is then handed over whole, with `needed` as the size asked for.
        in.skip(h.height * h.channels * (h.psb ? 4 : 2));
        // With 1000 bytes left, at most 64000 may be claimed.
        if (needed > in.remaining() * PACKBITS_MAX_RATIO) fail("PSD: dados da imagem curtos");
        const QByteArray packed = in.read(in.remaining());
        return unpack_bits(cast(packed), std::size_t(packed.size()), needed);
    }
    if (needed > in.remaining() * ZLIB_MAX_RATIO) fail("PSD: dados da imagem curtos");
    const QByteArray packed = in.read(in.remaining());
    std::vector<std::uint8_t> out = inflate_zlib(cast(packed), std::size_t(packed.size()), needed);
    // Prediction is undone only when the whole requested area came out. At depth 8 nothing is
    // undone.
    if (method == 3 && out.size() >= needed) {
        const std::size_t rows = std::size_t(h.height) * planes;
        if (h.depth == 16) undo_u16_prediction(out.data(), rows, std::size_t(h.width));
        if (h.depth == 32) undo_float_prediction(out.data(), rows, std::size_t(h.width));
    }
    return out;
}

// Brings one row of a plane to 8 bits per sample, one byte per pixel.
void row_to_bytes(const std::uint8_t* src, std::uint8_t* dst, std::size_t w, int depth) {
    // 16-bit keeps the first, high byte of each big-endian sample. A 32-bit float is clamped to
    // 0..1, gamma-encoded and truncated, so 1.0 gives 255.
    switch (depth) {
        case 1:
            // Bitmap documents: a set bit is black ink.
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
            break;
        case 8:
            std::memcpy(dst, src, w);
            break;
        case 16:
            for (std::size_t x = 0; x < w; ++x) dst[x] = src[2 * x];
            break;
        case 32:
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t bits =
                    (std::uint32_t(src[4 * x]) << 24) | (std::uint32_t(src[4 * x + 1]) << 16) |
                    (std::uint32_t(src[4 * x + 2]) << 8) | std::uint32_t(src[4 * x + 3]);
                float v;
                std::memcpy(&v, &bits, 4);
                // The comparison is false for NaN, so NaN becomes 0 along with negative values.
                if (!(v >= 0.0f)) v = 0.0f;  // NaN too
                v = std::clamp(srgb_gamma(std::min(v, 1.0f)), 0.0f, 1.0f);
                dst[x] = std::uint8_t(v * 255.0f);
            }
            break;
    }
}

// Brings every plane to 8 bits per sample, one byte per pixel.
std::vector<std::uint8_t> to_bytes(const std::vector<std::uint8_t>& data, const Header& h,
                                   std::uint64_t row_size, std::size_t planes) {
    // Source rows are row_size bytes apart, output rows are w bytes apart, and the planes follow
    // one another, each height rows tall.
    const std::size_t w = std::size_t(h.width);
    const std::size_t rows = std::size_t(h.height) * planes;
    std::vector<std::uint8_t> out(rows * w);
    for (std::size_t r = 0; r < rows; ++r)
        row_to_bytes(data.data() + r * row_size, out.data() + r * w, w, h.depth);
    return out;
}

// A document above the display limit: each plane is read row by row (run-length rows through
// their byte counts, deflated data inflated once) and reduced band by band as it arrives. The
// reduced planes come back at 8 bits, and `shown` receives their size.
std::vector<std::uint8_t> reduced_planes(Input& in, const Header& h, int method, std::size_t planes,
                                         std::uint64_t row_size, Header& shown) {
    // The file stores each plane whole before the next, so reading plane by plane follows the
    // file. The run-length table lists every channel's rows, but only the first `planes` channels
    // are kept and the rest of the table is skipped.
    const std::size_t w = std::size_t(h.width);
    const std::size_t ht = std::size_t(h.height);
    std::vector<std::uint64_t> counts;
    std::vector<std::uint8_t> inflated;
    if (method == 1) {
        require_codec_set();
        const int count_bytes = h.psb ? 4 : 2;
        counts.resize(ht * planes);
        const QByteArray table = in.read(counts.size() * count_bytes);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            std::uint64_t v = 0;
            for (int b = 0; b < count_bytes; ++b)
                v = (v << 8) | std::uint8_t(table[qsizetype(i * count_bytes + b)]);
            counts[i] = v;
        }
        in.skip(h.height * (h.channels - planes) * count_bytes);
    } else if (method != 0) {
        // Deflated data cannot be read row by row, so it is inflated whole once, within
        // decompress's size cap, and rows are taken from it.
        inflated = decompress(in, h, method, planes, row_size * h.height * planes);
        if (inflated.size() < row_size * h.height * planes) fail("PSD: dados da imagem curtos");
    }
    std::vector<std::uint8_t> out;
    for (std::size_t p = 0; p < planes; ++p) {
        // One reducer per plane. Every plane has the same size, so the size the last one reports
        // holds for all of them.
        BandReducer reducer(w, ht, 1, SampleType::UInt8);
        for (std::size_t y = 0; y < ht; ++y) {
            auto* dst = reinterpret_cast<std::uint8_t*>(reducer.row());
            if (method == 0) {
                const QByteArray raw = in.read(row_size);
                row_to_bytes(reinterpret_cast<const std::uint8_t*>(raw.constData()), dst, w,
                             h.depth);
            } else if (method == 1) {
                const QByteArray packed = in.read(counts[p * ht + y]);
                const std::vector<std::uint8_t> row =
                    unpack_bits(reinterpret_cast<const std::uint8_t*>(packed.constData()),
                                std::size_t(packed.size()), std::size_t(row_size));
                // A row that unpacks short stops the read instead of passing partial data on.
                if (row.size() < row_size) fail("PSD: dados da imagem curtos");
                row_to_bytes(row.data(), dst, w, h.depth);
            } else {
                row_to_bytes(inflated.data() + (p * ht + y) * row_size, dst, w, h.depth);
            }
            reducer.push();
        }
        shown.width = reducer.out_width();
        shown.height = reducer.out_height();
        const SampleArray plane = reducer.take();
        const auto* bytes = plane.data<std::uint8_t>();
        out.insert(out.end(), bytes, bytes + plane.count());
    }
    return out;
}

float lab_f_inverse(float t) {
    // The inverse of the Lab companding function, cubic above 6/29 and linear below it.
    return t > 6.0f / 29.0f ? t * t * t
                            : 3.0f * (6.0f / 29.0f) * (6.0f / 29.0f) * (t - 4.0f / 29.0f);
}

std::uint8_t to_srgb_byte(float linear) {
    // Rounds to the nearest byte (+0.5), while row_to_bytes truncates.
    return std::uint8_t(
        std::clamp(srgb_gamma(std::clamp(linear, 0.0f, 1.0f)), 0.0f, 1.0f) * 255.0f + 0.5f);
}

// CIE L*a*b* (D50 as Photoshop stores it) to sRGB, through XYZ with Bradford adaptation to D65.
void lab_to_rgb(std::uint8_t l8, std::uint8_t a8, std::uint8_t b8, std::uint8_t* rgb) {
    // L is stored as 0..255 for 0..100, and a and b are offset by 128. White (255, 128, 128) gives
    // fy = fx = fz = 1, the D50 white point X 0.9642, Y 1, Z 0.8249, and red about 1.0001, which
    // clamps to 255.
    const float L = l8 * 100.0f / 255.0f;
    const float fy = (L + 16.0f) / 116.0f;
    const float fx = fy + (a8 - 128.0f) / 500.0f;
    const float fz = fy - (b8 - 128.0f) / 200.0f;
    const float X = 0.9642f * lab_f_inverse(fx);
    const float Y = lab_f_inverse(fy);
    const float Z = 0.8249f * lab_f_inverse(fz);
    rgb[0] = to_srgb_byte(3.1338561f * X - 1.6168667f * Y - 0.4906146f * Z);
    rgb[1] = to_srgb_byte(-0.9787684f * X + 1.9161415f * Y + 0.0334540f * Z);
    rgb[2] = to_srgb_byte(0.0719453f * X - 0.2289914f * Y + 1.4052427f * Z);
}

// Photoshop stores CMYK inverted (255 is no ink); the ink itself, for a colour transform.
SampleArray cmyk_ink(const std::vector<std::uint8_t>& planes8, const Header& h,
                     std::size_t planes) {
    const std::size_t w = std::size_t(h.width);
    const std::size_t ht = std::size_t(h.height);
    const std::size_t n = w * ht;
    // A fifth plane is copied as it stands, as alpha, next to the four inverted ink planes.
    const std::size_t channels = planes > 4 ? 5 : 4;
    SampleArray out({ht, w, channels}, SampleType::UInt8);
    std::uint8_t* d = out.data<std::uint8_t>();
    for (std::size_t i = 0; i < n; ++i, d += channels) {
        for (std::size_t c = 0; c < 4; ++c) d[c] = std::uint8_t(255 - planes8[c * n + i]);
        if (channels == 5) d[4] = planes8[4 * n + i];
    }
    return out;
}

// The ICC profile among the image resources (id 1039), empty when there is none.
QByteArray icc_resource(const QByteArray& resources) {
    // Walks the resource blocks in order: "8BIM", a 2-byte id, a Pascal name padded so that its
    // length byte plus the name is even, a 4-byte size, then data padded to even length. Name
    // length 0 puts the size at at + 8, and length 3 puts it at at + 10. The walk stops at the
    // first block that is not "8BIM" or that runs past the end.
    qsizetype at = 0;
    const auto be = [&resources](qsizetype pos, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | std::uint8_t(resources[pos + i]);
        return v;
    };
    while (at + 12 <= resources.size()) {
        if (resources.mid(at, 4) != "8BIM") break;
        const std::uint64_t id = be(at + 4, 2);
        const qsizetype name_length = std::uint8_t(resources[at + 6]);
        qsizetype pos = at + 6 + ((name_length + 2) & ~qsizetype(1));  // padded to even
        if (pos + 4 > resources.size()) break;
        const std::uint64_t size = be(pos, 4);
        pos += 4;
        if (size > std::uint64_t(resources.size() - pos)) break;
        if (id == 1039) return resources.mid(pos, qsizetype(size));
        at = pos + qsizetype((size + 1) & ~std::uint64_t(1));
    }
    return {};
}

// Interleaves the planes into the SampleArray by mode: CMYK, indexed and Lab are converted to RGB,
// and every other mode copies its planes as grey or RGB, with alpha when a plane is left over.
SampleArray compose(const std::vector<std::uint8_t>& planes8, const Header& h, std::size_t planes,
                    const QByteArray& palette) {
    const std::size_t w = std::size_t(h.width);
    const std::size_t ht = std::size_t(h.height);
    const std::size_t n = w * ht;
    auto plane = [&](std::size_t i) { return planes8.data() + i * n; };
    auto make = [&](std::size_t channels) {
        return channels == 1 ? SampleArray({ht, w}, SampleType::UInt8)
                             : SampleArray({ht, w, channels}, SampleType::UInt8);
    };
    if (h.mode == MODE_CMYK && planes >= 4) {
        const std::size_t channels = planes > 4 ? 4 : 3;
        SampleArray out = make(channels);
        std::uint8_t* d = out.data<std::uint8_t>();
        for (std::size_t i = 0; i < n; ++i, d += channels) {
            const unsigned k = plane(3)[i];
            // The stored values are already 255 minus the ink, so each colour is the stored value
            // scaled by the stored K: no ink anywhere gives 255 * 255 / 255 = 255.
            d[0] = std::uint8_t(plane(0)[i] * k / 255);
            d[1] = std::uint8_t(plane(1)[i] * k / 255);
            d[2] = std::uint8_t(plane(2)[i] * k / 255);
            if (channels == 4) d[3] = plane(4)[i];
        }
        return out;
    }
    // The palette is stored as 256 reds, then 256 greens, then 256 blues. An indexed document
    // without such a palette, or not at depth 8, falls through to the grey path below.
    if (h.mode == MODE_INDEXED && palette.size() == 768 && h.depth == 8) {
        const std::size_t channels = planes >= 2 ? 4 : 3;
        SampleArray out = make(channels);
        std::uint8_t* d = out.data<std::uint8_t>();
        for (std::size_t i = 0; i < n; ++i, d += channels) {
            const int index = plane(0)[i];
            for (int c = 0; c < 3; ++c) d[c] = std::uint8_t(palette[c * 256 + index]);
            if (channels == 4) d[3] = plane(1)[i];
        }
        return out;
    }
    if (h.mode == MODE_LAB && planes >= 3) {
        const std::size_t channels = planes >= 4 ? 4 : 3;
        SampleArray out = make(channels);
        std::uint8_t* d = out.data<std::uint8_t>();
        for (std::size_t i = 0; i < n; ++i, d += channels) {
            lab_to_rgb(plane(0)[i], plane(1)[i], plane(2)[i], d);
            if (channels == 4) d[3] = plane(3)[i];
        }
        return out;
    }
    std::size_t channels;
    // Grey-like modes, and any mode with fewer than three planes, give grey or grey plus alpha
    // from the first planes. Other modes give RGB or RGBA from the first three or four planes in
    // order.
    if (h.mode == MODE_GREY || h.mode == MODE_DUOTONE || h.mode == MODE_BITMAP || planes < 3)
        channels = planes == 1 ? 1 : 2;
    else
        channels = planes >= 4 ? 4 : 3;
    SampleArray out = make(channels);
    std::uint8_t* d = out.data<std::uint8_t>();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < channels; ++c) *d++ = plane(c)[i];
    return out;
}

}  // namespace

bool is_photoshop_file(const QString& path) {
    // Checks only the four-byte signature; a file that cannot be opened counts as not Photoshop.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "8BPS";
}

PsdComposite read_psd_composite(QIODevice& device) {
    Input in(device);
    const Header h = read_header(in);

    QByteArray palette;
    const std::uint64_t mode_data = in.be(4);
    // The palette is kept only when an indexed document's mode data is exactly 768 bytes; anything
    // else is skipped.
    if (h.mode == MODE_INDEXED && mode_data == 768)
        palette = in.read(768);
    else
        in.skip(mode_data);
    // Image resources: only the ICC profile is wanted, and only when it is not huge.
    const std::uint64_t resources_size = in.be(4);
    QByteArray icc;
    // Resource sections above 64 MiB are skipped unread, so such a document has no ICC profile.
    if (resources_size <= (std::uint64_t(64) << 20))
        icc = icc_resource(in.read(resources_size));
    else
        in.skip(resources_size);
    // The layer section's length field is 8 bytes in PSB and 4 in PSD.
    in.skip(in.be(h.psb ? 8 : 4));  // layer and mask information

    // Only the planes that the composition uses are read (the colour planes and one alpha).
    const std::size_t planes = std::size_t(std::min<std::uint64_t>(h.channels, 5));
    const std::uint64_t bytes_per_sample = h.depth == 32 ? 4 : h.depth == 16 ? 2 : 1;
    // Depth 1 packs eight pixels per byte, rounded up: width 10 gives 2 bytes at depth 1 and 20
    // bytes at depth 16.
    const std::uint64_t row_size = h.depth == 1 ? (h.width + 7) / 8 : h.width * bytes_per_sample;
    const int method = int(in.be(2));
    std::vector<std::uint8_t> planes8;
    // A copy of the header whose width and height reduced_planes replaces with the reduced size.
    Header shown = h;  // the size of the planes as composed
    if (reduction_factor(h.width, h.height) > 1) {
        planes8 = reduced_planes(in, h, method, planes, row_size, shown);
    } else {
        const std::uint64_t needed = row_size * h.height * planes;
        std::vector<std::uint8_t> data = decompress(in, h, method, planes, needed);
        if (data.size() < needed) fail("PSD: dados da imagem curtos");
        planes8 = to_bytes(data, h, row_size, planes);
    }

    PsdComposite composite;
    composite.pixels = compose(planes8, shown, planes, palette);
    composite.mode = h.mode;
    composite.icc = icc;
    // The separate ink array is built only when the document carries an ICC profile to transform
    // it with.
    if (h.mode == MODE_CMYK && planes >= 4 && !icc.isEmpty())
        composite.cmyk_ink = cmyk_ink(planes8, shown, planes);
    const std::size_t colour_planes = h.mode == MODE_CMYK                        ? 4
                                      : h.mode == MODE_RGB || h.mode == MODE_LAB ? 3
                                                                                 : 1;
    // An extra plane beyond the colour planes means alpha: 4 planes in RGB, or 2 in grey.
    composite.alpha = planes > colour_planes;
    composite.psb = h.psb;
    composite.depth = h.depth;
    composite.width = int(h.width);
    composite.height = int(h.height);
    // A changed width marks a reduced document, while width and height above keep the full size.
    composite.reduced = shown.width != h.width;
    return composite;
}

}  // namespace orvane::decoders
