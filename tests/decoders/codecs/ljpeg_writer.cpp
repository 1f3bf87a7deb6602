/*
 * Encodes interleaved unsigned samples as a lossless JPEG stream. The stream holds a start marker,
 * one Huffman table built from fixed code lengths, an optional restart interval, a SOF3 frame
 * header, a single scan carrying every component, the entropy-coded differences and the end
 * marker. Each pixel counts as one MCU. Its components are predicted from neighbours already
 * coded, and each difference goes through Bits as a category code followed by extra bits.
 * Prediction falls back to 2^(precision-1) at the start and after every restart marker.
 */
#include "ljpeg_writer.h"

#include <cstdlib>

namespace orvane::testing {

namespace {

// Code lengths of the 17 difference categories; a valid prefix code (Kraft sum below 1).
constexpr int LENGTHS[17] = {2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// Packs bits most significant first into whole bytes; count holds how many of the eight bits in
// acc are filled.
struct Bits {
    QByteArray out;
    int acc = 0;
    int count = 0;
    // Writes the low n bits of value, highest first, flushing after every eighth bit.
    void put(int value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++count == 8) flush_byte();
        }
    }
    void flush_byte() {
        out.append(char(acc));
        // A 0xff data byte is followed by a zero byte so a reader does not take it for a marker.
        if (acc == 0xff) out.append('\0');
        acc = 0;
        count = 0;
    }
    // Fills the partial byte with one bits, because a marker or the end of data must start on a
    // byte boundary.
    void pad() {
        while (count != 0) put(1, 1);
    }
};

void marker(QByteArray& b, int m) {
    b.append(char(0xff));
    b.append(char(m));
}
void put16(QByteArray& b, int v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

}  // namespace

QByteArray write_lossless_jpeg(const std::vector<std::uint16_t>& samples, int width, int height,
                               int components, int precision, int predictor, int restart) {
    // Canonical codes from the lengths, symbols in order 0..16.
    int codes[17];
    // Canonical assignment: within one length the codes rise by one, then the next code shifts
    // left for the next length. Symbol 0 gets 00, symbols 1 to 5 get 010 to 110, symbol 6 gets
    // 1110 and symbol 7 gets 11110.
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int s = 0; s < 17; ++s)
            if (LENGTHS[s] == len) codes[s] = code++;
        code <<= 1;
    }
    QByteArray b;
    marker(b, 0xd8);
    marker(b, 0xc4);
    // Segment length counts the length field itself, the class and id byte, 16 per-length counts
    // and 17 symbol values.
    put16(b, 2 + 1 + 16 + 17);
    b.append('\0');
    for (int len = 1; len <= 16; ++len) {
        int n = 0;
        for (int s = 0; s < 17; ++s) n += LENGTHS[s] == len;
        b.append(char(n));
    }
    for (int s = 0; s < 17; ++s) b.append(char(s));
    // The interval is counted in MCUs, which here are single pixels.
    if (restart) {
        marker(b, 0xdd);
        put16(b, 4);
        put16(b, restart);
    }
    marker(b, 0xc3);
    put16(b, 8 + 3 * components);
    b.append(char(precision));
    put16(b, height);
    put16(b, width);
    b.append(char(components));
    for (int c = 0; c < components; ++c) {
        b.append(char(c + 1));
        // Sampling factors 1 by 1 and quantisation table 0 for every component.
        b.append(char(0x11));
        b.append('\0');
    }
    marker(b, 0xda);
    put16(b, 6 + 2 * components);
    b.append(char(components));
    for (int c = 0; c < components; ++c) {
        b.append(char(c + 1));
        b.append('\0');
    }
    // Start of selection carries the predictor number; end of selection and the point transform
    // stay zero.
    b.append(char(predictor));
    b.append('\0');
    b.append('\0');

    Bits bits;
    // For example, 32768 for precision 16 and 128 for precision 8.
    const int initial = 1 << (precision - 1);
    auto at = [&](int x, int y, int c) {
        return int(samples[std::size_t((y * width + x) * components + c)]);
    };
    int mcus = 0, restarts = 0;
    bool reset = true;
    for (int y = 0; y < height; ++y) {
        // Starts true only on row 0; a restart marker sets it for the rest of the row it falls in,
        // so those pixels predict from the left.
        bool first_row = reset;
        for (int x = 0; x < width; ++x) {
            // Marker bytes bypass Bits so no stuffing follows them; the index cycles through RST0
            // to RST7 and prediction starts over.
            if (restart && mcus == restart) {
                bits.pad();
                bits.out.append(char(0xff));
                bits.out.append(char(0xd0 + (restarts++ & 7)));
                mcus = 0;
                reset = first_row = true;
            }
            for (int c = 0; c < components; ++c) {
                int pred;
                if (reset)
                    pred = initial;
                else if (first_row)
                    pred = x > 0 ? at(x - 1, y, c) : at(x, y - 1, c);
                else if (x == 0)
                    pred = at(x, y - 1, c);
                else {
                    const int ra = at(x - 1, y, c), rb = at(x, y - 1, c), rc = at(x - 1, y - 1, c);
                    switch (predictor) {
                        case 1:
                            pred = ra;
                            break;
                        case 2:
                            pred = rb;
                            break;
                        case 3:
                            pred = rc;
                            break;
                        case 4:
                            pred = ra + rb - rc;
                            break;
                        case 5:
                            pred = ra + ((rb - rc) >> 1);
                            break;
                        case 6:
                            pred = rb + ((ra - rc) >> 1);
                            break;
                        default:
                            pred = (ra + rb) >> 1;
                            break;
                    }
                }
                // Difference taken modulo 2^16 and made signed, so 65535 minus a prediction of 0
                // becomes -1.
                int diff = (at(x, y, c) - pred) & 0xffff;
                if (diff >= 32768) diff -= 65536;
                // Category 16 carries no extra bits, so the loop moves on to the next component.
                if (diff == -32768) {
                    bits.put(codes[16], LENGTHS[16]);
                    continue;
                }
                // Category is the bit count of |diff|: 5 needs 3 bits, so ssss is 3; zero gives
                // category 0.
                int ssss = 0;
                while ((1 << ssss) <= std::abs(diff)) ++ssss;
                bits.put(codes[ssss], LENGTHS[ssss]);
                // Negative differences are sent as diff + 2^ssss - 1, so -5 becomes 2 (bits 010),
                // while 5 is sent as 101.
                if (ssss) bits.put(diff > 0 ? diff : diff + (1 << ssss) - 1, ssss);
            }
            reset = false;
            ++mcus;
        }
    }
    bits.pad();
    b.append(bits.out);
    marker(b, 0xd9);
    return b;
}

}  // namespace orvane::testing
