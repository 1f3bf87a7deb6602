/*
 * Builds PSD or PSB bytes from a PsdDocument for the tests: the header, colour mode data and image
 * resources, with the ICC profile as resource 1039 when one is given. The layer section follows
 * verbatim, then the composite image. Samples are planar, row r being row r % height of plane r /
 * height, and every row is first laid out as raw big-endian samples. Compression 0 writes them as
 * they are and 1 PackBits-encodes each row behind a table of row lengths. Any other value deflates
 * all rows together, with 3 adding a prediction step for 16 and 32-bit depths. pack_bits is also
 * used on its own to write large documents by hand.
 */
#include "psd_writer.h"

#include <cstring>

#include <zlib.h>

namespace orvane::testing {

namespace {

// Writes the low bytes of v, most significant first.
void put(QByteArray& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
}

QByteArray deflate(const QByteArray& data) {
    // compressBound sizes the buffer for the worst case; compress2 at level 9 stores the real
    // length in size, which trims the array.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

}  // namespace

// PackBits: a run of 2 to 128 equal bytes becomes the header 1 - run and the byte, so "AAAB" gives
// -2, 'A', then 0, 'B'. Up to 128 other bytes become the header lit - 1 followed by the bytes.
QByteArray pack_bits(const QByteArray& row) {
    QByteArray out;
    int i = 0;
    const int n = int(row.size());
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            out.append(char(1 - run));
            out.append(row[i]);
            i += run;
            continue;
        }
        int lit = 1;
        // A literal stops before two equal bytes, so those can start a run.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1]))
            ++lit;
        out.append(char(lit - 1));
        out.append(row.mid(i, lit));
        i += lit;
    }
    return out;
}

QByteArray write_psd(const PsdDocument& s) {
    QByteArray out("8BPS");
    put(out, s.psb ? 2 : 1, 2);
    out.append(6, '\0');
    put(out, std::uint64_t(s.channels), 2);
    put(out, std::uint64_t(s.height), 4);
    put(out, std::uint64_t(s.width), 4);
    put(out, std::uint64_t(s.depth), 2);
    put(out, std::uint64_t(s.mode), 2);
    put(out, std::uint64_t(s.colour_mode_data.size()), 4);
    out.append(s.colour_mode_data);
    QByteArray resources;
    if (!s.icc.isEmpty()) {
        resources.append("8BIM");
        put(resources, 1039, 2);
        // The resource name is an empty Pascal string padded to even length: two zero bytes.
        put(resources, 0, 2);  // empty name, padded to even
        put(resources, std::uint64_t(s.icc.size()), 4);
        resources.append(s.icc);
        // Resource data is padded to an even length; the stored size stays unpadded.
        if (s.icc.size() % 2) resources.append('\0');
    }
    put(out, std::uint64_t(resources.size()), 4);  // image resources
    out.append(resources);
    // The layer section length takes 8 bytes in a PSB and 4 in a PSD.
    put(out, std::uint64_t(s.layer_section.size()), s.psb ? 8 : 4);
    out.append(s.layer_section);
    put(out, std::uint64_t(s.compression), 2);

    // Rows of raw big-endian samples.
    const int bps = s.depth == 32 ? 4 : s.depth == 16 ? 2 : 1;
    std::vector<QByteArray> rows;
    const std::size_t count = std::size_t(s.width) * s.height * s.channels;
    // Sample index is r * width + x, so the planes are consumed one after another from the flat
    // arrays.
    for (int r = 0; r < s.height * s.channels; ++r) {
        QByteArray row;
        for (int x = 0; x < s.width; ++x) {
            const std::size_t i = std::size_t(r) * s.width + x;
            if (bps == 1) {
                // Indices past the end of samples or floats are written as zero.
                put(row, i < s.samples.size() ? s.samples[i] : 0, 1);
            } else if (bps == 2) {
                const std::uint16_t v =
                    !s.wide16.empty()
                        ? s.wide16[i]
                        : std::uint16_t((i < s.samples.size() ? s.samples[i] : 0) * 257);
                put(row, v, 2);
            } else {
                std::uint32_t bits;
                const float f = i < s.floats.size() ? s.floats[i] : 0.0f;
                std::memcpy(&bits, &f, 4);
                put(row, bits, 4);
            }
        }
        rows.push_back(row);
    }
    (void)count;
    if (s.compression == 0) {
        for (const auto& row : rows) out.append(row);
    } else if (s.compression == 1) {
        QByteArray table, data;
        for (const auto& row : rows) {
            const QByteArray packed = pack_bits(row);
            // Row length entries are 2 bytes in a PSD and 4 in a PSB; the whole table comes before
            // any row data.
            put(table, std::uint64_t(packed.size()), s.psb ? 4 : 2);
            data.append(packed);
        }
        out.append(table);
        out.append(data);
    } else {
        QByteArray all;
        // Rows are taken by value, so prediction rewrites a copy.
        for (QByteArray row : rows) {
            if (s.compression == 3 && bps == 2) {
                // Each 16-bit sample becomes its difference from the left neighbour modulo 2^16;
                // going right to left keeps the neighbour unmodified when it is read.
                for (int x = s.width - 1; x > 0; --x) {
                    const std::uint16_t cur = std::uint16_t((std::uint8_t(row[2 * x]) << 8) |
                                                            std::uint8_t(row[2 * x + 1]));
                    const std::uint16_t prev = std::uint16_t((std::uint8_t(row[2 * x - 2]) << 8) |
                                                             std::uint8_t(row[2 * x - 1]));
                    const std::uint16_t d = std::uint16_t(cur - prev);
                    row[2 * x] = char(d >> 8);
                    row[2 * x + 1] = char(d & 0xff);
                }
            } else if (s.compression == 3 && bps == 4) {
                // Byte planes of the row, then byte-wise differences.
                QByteArray planes(row.size(), '\0');
                // Four byte planes follow: byte 0 of every sample, then byte 1, and so on; each
                // byte then loses the one before it across the whole row.
                for (int x = 0; x < s.width; ++x)
                    for (int b = 0; b < 4; ++b) planes[b * s.width + x] = row[4 * x + b];
                for (qsizetype i = planes.size() - 1; i > 0; --i)
                    planes[i] = char(planes[i] - planes[i - 1]);
                row = planes;
            }
            all.append(row);
        }
        out.append(deflate(all));
    }
    return out;
}

}  // namespace orvane::testing
