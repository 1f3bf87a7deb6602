/*
 * Decodes a lossless (SOF3) JPEG into 8-bit or 16-bit samples. decode_lossless_jpeg walks the
 * marker segments, building Huffman tables through define_tables and reading the frame header. At
 * each scan it pulls differences through BitReader and decode_difference and adds each one to its
 * predictor, one plane per component. The planes are then interleaved into a SampleArray and
 * passed to expand_bit_depth with the frame precision. Only one frame, 1x1 sampling and a known
 * height are accepted; anything else throws LoadError.
 */
#include "decoders/codec_set/ljpeg_decoder.h"

#include <array>
#include <vector>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec_set/bit_depth.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("JPEG sem perdas: ") + QString::fromUtf8(what));
}

// Canonical Huffman lookup for one table slot; array index 1 to 16 is the code length and index 0
// is unused.
struct Huffman {
    bool defined = false;
    // Smallest and largest code of each length; maxcode is -1 for a length without codes.
    std::array<int, 17> mincode{};
    std::array<int, 17> maxcode{};
    // Index in values of the first symbol of each length.
    std::array<int, 17> valptr{};
    // Symbols in code order, each a difference category.
    std::vector<std::uint8_t> values;
};

// Reads one DHT body of length bytes, which may hold several tables. Each named slot is rebuilt
// from scratch, so a later table for the same slot replaces the earlier one.
void define_tables(ByteReader& in, std::size_t length, std::array<Huffman, 4>& tables) {
    const std::size_t end = in.pos() + length;
    while (in.pos() < end) {
        const int info = in.u8();
        // The high nibble is the table class, and only DC tables (class 0) belong in lossless
        // data.
        if ((info >> 4) != 0) fail("tabela de Huffman AC num arquivo sem perdas");
        if ((info & 15) > 3) fail("tabela de Huffman inválida");
        Huffman& h = tables[info & 15];
        std::array<int, 17> counts{};
        std::size_t total = 0;
        // Sixteen counts, one per code length, with at most 256 symbols in total.
        for (int len = 1; len <= 16; ++len) total += counts[len] = in.u8();
        if (total > 256) fail("tabela de Huffman inválida");
        const std::uint8_t* values = in.take(total);
        h.values.assign(values, values + total);
        int code = 0, k = 0;
        // Assigns canonical codes: each length starts where the previous one ended, shifted left
        // one bit. Counts 0 and 3 for lengths 1 and 2 give codes 0 to 2 at length 2, and length 3
        // then starts at 6.
        for (int len = 1; len <= 16; ++len) {
            h.valptr[len] = k;
            h.mincode[len] = code;
            code += counts[len];
            k += counts[len];
            h.maxcode[len] = counts[len] ? code - 1 : -1;
            // More codes than a length allows means the table cannot be prefix-free.
            if (code > (1 << len)) fail("tabela de Huffman inválida");
            code <<= 1;
        }
        h.defined = true;
    }
    // The tables must end exactly at the segment's end.
    if (in.pos() != end) fail("segmento DHT inválido");
}

// Entropy-coded data: stuffed zero bytes removed; a marker ends the data (reads then give zeros).
class BitReader {
  public:
    BitReader(const std::uint8_t* data, std::size_t size, std::size_t pos)
        : data_(data), size_(size), pos_(pos) {}

    // Returns the next bit, most significant first, refilling one byte at a time.
    int bit() {
        if (count_ == 0) fill();
        --count_;
        return (buffer_ >> count_) & 1;
    }
    // Gathers n bits, most significant first.
    int bits(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | bit();
        return v;
    }
    // Skips to the restart marker that must follow and resets the bit buffer.
    void restart() {
        count_ = 0;
        marker_ = false;
        // Searches from the current position, so any unread bytes of the interval are passed over.
        // If fill has stopped at a marker, the search begins on it.
        while (pos_ + 1 < size_ &&
               !(data_[pos_] == 0xff && data_[pos_ + 1] >= 0xd0 && data_[pos_ + 1] <= 0xd7))
            ++pos_;
        if (pos_ + 1 >= size_) fail("marcador de reinício ausente");
        pos_ += 2;
    }
    std::size_t pos() const { return pos_; }

  private:
    // An FF 00 pair yields FF and advances two bytes. FF followed by anything else sets marker_
    // and leaves pos_ on the FF, so later fills give zero bytes and pos() points at the marker.
    void fill() {
        std::uint8_t byte = 0;
        if (!marker_ && pos_ < size_) {
            byte = data_[pos_];
            if (byte == 0xff) {
                if (pos_ + 1 < size_ && data_[pos_ + 1] == 0x00) {
                    pos_ += 2;
                } else {
                    marker_ = true;  // a marker: the scan's data ends here
                    byte = 0;
                }
            } else {
                ++pos_;
            }
        }
        buffer_ = byte;
        count_ = 8;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    // Next unread byte; starts where the scan header ended.
    std::size_t pos_;
    int buffer_ = 0;
    int count_ = 0;
    bool marker_ = false;
};

// Reads bits until the code so far lies in the range for its length, looks up the category ssss
// and reads ssss more bits. Values below half that range are negative: for ssss 3, bits 010 give
// 2-8+1 = -5 and 101 gives 5. Category 16 means 32768 with no extra bits, and no match within 16
// bits fails.
int decode_difference(BitReader& in, const Huffman& h) {
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code << 1) | in.bit();
        // The maxcode check skips lengths that have no codes.
        if (h.maxcode[len] >= 0 && code <= h.maxcode[len] && code >= h.mincode[len]) {
            const int index = h.valptr[len] + code - h.mincode[len];
            if (index >= int(h.values.size())) fail("código de Huffman inválido");
            const int ssss = h.values[std::size_t(index)];
            if (ssss == 0) return 0;
            if (ssss == 16) return 32768;
            if (ssss > 16) fail("código de Huffman inválido");
            const int v = in.bits(ssss);
            return v < (1 << (ssss - 1)) ? v - (1 << ssss) + 1 : v;
        }
    }
    fail("código de Huffman inválido");
}

// A scan names components by identifier, and the position of that identifier in ids picks the
// plane.
struct Frame {
    // Sample precision in bits, 2 to 16 once checked.
    int precision = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<int> ids;  // component identifiers, in frame order
};

}  // namespace

SampleArray decode_lossless_jpeg(const QByteArray& bytes) {
    ByteReader in(bytes, "JPEG sem perdas");
    if (in.u16be() != 0xffd8) fail("não é JPEG");
    std::array<Huffman, 4> tables;
    Frame frame;
    // One plane of w*h 16-bit values per frame component, filled by the scans in raster order.
    std::vector<std::vector<std::uint16_t>> planes;
    // MCUs between restart markers, or zero for none; a DRI segment sets it for every later scan.
    std::size_t restart_interval = 0;
    bool scanned = false;

    while (in.remaining() >= 2) {
        if (in.u8() != 0xff) continue;  // tolerate fill bytes between segments
        // Repeated FF bytes are fill before the marker code.
        int marker = in.u8();
        while (marker == 0xff) marker = in.u8();
        if (marker == 0xd9) break;  // end of image
        // TEM and the restart markers stand alone, with no length field.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
        const std::size_t length = in.u16be();
        // The length counts its own two bytes.
        if (length < 2) fail("segmento inválido");
        const std::size_t body = length - 2;
        if (body > in.remaining()) in.truncated();

        if (marker == 0xc4) {
            define_tables(in, body, tables);
        } else if (marker == 0xdd) {
            if (body < 2) fail("segmento DRI inválido");
            restart_interval = in.u16be();
            in.skip(body - 2);
        } else if (marker == 0xc3) {
            if (!frame.ids.empty()) fail("mais de um quadro");
            frame.precision = in.u8();
            frame.height = in.u16be();
            frame.width = in.u16be();
            const int count = in.u8();
            if (frame.precision < 2 || frame.precision > 16) fail("precisão inválida");
            if (frame.height == 0) fail("altura ausente (DNL) não suportada");
            // The segment must be exactly six bytes plus three per component.
            if (count < 1 || body != std::size_t(6 + 3 * count))
                fail("cabeçalho de quadro inválido");
            for (int i = 0; i < count; ++i) {
                frame.ids.push_back(in.u8());
                // Sampling factors must be 1x1; the quantization table byte after them is skipped.
                if (in.u8() != 0x11) fail("amostragem não suportada");
                in.skip(1);
            }
            // Checked as UInt16, the width of the planes, before the planes are sized.
            SampleArray::check_size(frame.width, frame.height, std::size_t(count),
                                    SampleType::UInt16);
            // Every sample needs at least one bit of coded data; refuse sizes the file cannot hold.
            if (frame.width * frame.height * std::size_t(count) / 8 > in.remaining())
                fail("dados curtos");
            // The planes start zero-filled, so a component that no scan covers stays 0.
            planes.assign(std::size_t(count),
                          std::vector<std::uint16_t>(frame.width * frame.height));
        } else if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc8 && marker != 0xcc) {
            fail("não é JPEG sem perdas");
        } else if (marker == 0xda) {
            if (frame.ids.empty()) fail("varredura antes do quadro");
            const int ns = in.u8();
            // The scan header must be four bytes plus two per component, with one to four
            // components.
            if (ns < 1 || ns > 4 || body != std::size_t(4 + 2 * ns)) fail("varredura inválida");
            std::vector<std::size_t> comps;
            std::vector<const Huffman*> huff;
            for (int i = 0; i < ns; ++i) {
                const int id = in.u8();
                // The high nibble selects the DC table; the low nibble is ignored.
                const int td = in.u8() >> 4;
                std::size_t k = 0;
                while (k < frame.ids.size() && frame.ids[k] != id) ++k;
                if (k == frame.ids.size() || td > 3 || !tables[std::size_t(td)].defined)
                    fail("componente ou tabela ausente");
                comps.push_back(k);
                huff.push_back(&tables[std::size_t(td)]);
            }
            // In a lossless scan the spectral-start byte carries the predictor number, the next
            // byte is skipped, and the low nibble of the last byte is the point transform.
            const int predictor = in.u8();
            in.skip(1);
            const int pt = in.u8() & 15;
            if (predictor < 1 || predictor > 7) fail("preditor inválido");
            if (pt >= frame.precision) fail("transformação de ponto inválida");

            // Shares the whole buffer and starts right after the scan header.
            BitReader bits(in.data(), in.size(), in.pos());
            const std::size_t w = frame.width, h = frame.height;
            // The initial prediction is half the range of the shifted samples: precision 12 with
            // pt 0 gives 2048, and the mask 4095 wraps sums modulo 2^(precision-pt).
            const int initial = 1 << (frame.precision - pt - 1);
            const unsigned mask = (1u << (frame.precision - pt)) - 1;
            std::size_t mcus = 0;
            bool reset = true;  // first row after a start or restart predicts from the left
            for (std::size_t y = 0; y < h; ++y) {
                // True only for the row in which a start or restart falls; in that row each later
                // sample predicts from its left neighbour.
                bool first_row = reset;
                for (std::size_t x = 0; x < w; ++x) {
                    // Each pixel position is one MCU holding one sample of every scan component,
                    // so restart_interval counts pixels.
                    if (restart_interval && mcus == restart_interval) {
                        bits.restart();
                        mcus = 0;
                        reset = true;
                        first_row = true;
                    }
                    for (std::size_t i = 0; i < comps.size(); ++i) {
                        std::uint16_t* p = planes[comps[i]].data();
                        const std::size_t at = y * w + x;
                        int pred;
                        if (reset) {
                            pred = initial;
                        } else if (first_row) {
                            pred = x > 0 ? p[at - 1] : p[at - w];
                        } else if (x == 0) {
                            pred = p[at - w];
                        } else {
                            // ra is the left, rb the above and rc the above-left neighbour;
                            // predictor 7 takes the rounded-down mean of ra and rb.
                            const int ra = p[at - 1], rb = p[at - w], rc = p[at - w - 1];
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
                        // The difference is added and the sum is wrapped by the mask: with mask
                        // 4095, pred 4095 plus 3 stores 2. Negative sums wrap the same way through
                        // the unsigned conversion.
                        p[at] = std::uint16_t(unsigned(pred + decode_difference(bits, *huff[i])) &
                                              mask);
                    }
                    // Cleared after the first MCU, so only that MCU uses the initial value.
                    reset = false;
                    ++mcus;
                }
            }
            // Apply the point transform once the scan is complete (predictions use unshifted
            // values).
            for (std::size_t k : comps)
                for (auto& v : planes[k]) v = std::uint16_t(v << pt);
            scanned = true;
            // Continue after the entropy-coded data.
            in.seek(bits.pos());
        } else {
            in.skip(body);
        }
    }
    // A frame without any scan is refused.
    if (!scanned) fail("sem dados de imagem");

    // At most four components are output, and any further planes are dropped.
    const std::size_t c = std::min<std::size_t>(planes.size(), 4);
    const std::size_t w = frame.width, h = frame.height;
    // Precisions up to 8 fit in bytes; higher ones keep 16-bit samples.
    const bool wide = frame.precision > 8;
    const SampleType type = wide ? SampleType::UInt16 : SampleType::UInt8;
    SampleArray out = c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
    // Interleaves the planes: sample i of component k goes to position i*c+k.
    for (std::size_t i = 0; i < w * h; ++i) {
        for (std::size_t k = 0; k < c; ++k) {
            if (wide)
                out.data<std::uint16_t>()[i * c + k] = planes[k][i];
            else
                out.data<std::uint8_t>()[i * c + k] = std::uint8_t(planes[k][i]);
        }
    }
    // Both branches pass the sample count and the frame precision.
    if (wide)
        expand_bit_depth(out.data<std::uint16_t>(), out.count(), frame.precision);
    else
        expand_bit_depth(out.data<std::uint8_t>(), out.count(), frame.precision);
    return out;
}

}  // namespace orvane::decoders
