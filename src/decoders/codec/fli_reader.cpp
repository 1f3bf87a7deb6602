/*
 * Decodes Autodesk Animator FLI and FLC animations. The code keeps one palette-indexed canvas and
 * a 256-entry palette, and the chunks of each frame update both in place. decode_fli reads the
 * 128-byte header and walks the top-level chunks; for each frame chunk, apply_frame dispatches the
 * sub-chunks to the palette, run-length and delta decoders. After each frame the whole canvas is
 * expanded through the current palette into a new RGB frame, so every delta builds on the indices
 * left by the frame before it.
 */
#include "decoders/codec/fli_reader.h"

#include <algorithm>
#include <cstring>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/frame_budget.h"

namespace orvane::decoders {

namespace {

constexpr std::uint16_t MAGIC_FLI = 0xAF11, MAGIC_FLC = 0xAF12;
constexpr std::uint16_t CHUNK_FRAME = 0xF1FA;  // prefix (0xF100) and other chunks are skipped
enum : std::uint16_t {
    COLOR_256 = 4,
    DELTA_FLC = 7,
    COLOR_64 = 11,
    DELTA_FLI = 12,
    BLACK = 13,
    BYTE_RUN = 15,
    FLI_COPY = 16,
};
// No real animation comes near this; it bounds the canvas a forged header can ask for.
constexpr std::uint32_t MAX_SIDE = 8192;
// Every chunk, at the top level or inside a frame, starts with a 32-bit size that counts these six
// bytes, followed by a 16-bit type.
constexpr std::size_t CHUNK_HEADER = 6;

// index holds width × height bytes row by row. The palette starts black and keeps its entries
// across frames until a colour chunk replaces them.
struct Canvas {
    std::uint32_t width, height;
    std::vector<std::uint8_t> index;  // one palette index per pixel
    std::uint8_t palette[256][3] = {};

    std::uint8_t* row(std::uint32_t y) { return index.data() + std::size_t(y) * width; }
};

// Each packet moves the write position on by a skip byte and then replaces count entries, where a
// count of zero means 256. Entries that would fall past 255 are still read but dropped, so the
// reader stays aligned. Six-bit values are scaled to full range, for example 32 becomes 32 × 255 /
// 63 = 129 and 63 becomes 255.
void read_palette(ByteReader& in, Canvas& canvas, bool six_bit) {
    const std::uint16_t packets = in.u16le();
    // The position carries over between packets, so each skip is relative to where the previous
    // packet ended.
    unsigned at = 0;
    for (std::uint16_t p = 0; p < packets; ++p) {
        at += in.u8();
        unsigned count = in.u8();
        if (count == 0) count = 256;
        for (unsigned i = 0; i < count; ++i, ++at) {
            const std::uint8_t* rgb = in.take(3);
            if (at >= 256) continue;
            for (int c = 0; c < 3; ++c)
                canvas.palette[at][c] = six_bit ? std::uint8_t((rgb[c] & 63) * 255 / 63) : rgb[c];
        }
    }
}

// Decodes every row from its own packets. A positive count repeats the next byte, a negative count
// copies that many literal bytes, and a count of zero writes nothing. Runs longer than the rest of
// the row are clipped to the width.
void byte_run(ByteReader& in, Canvas& canvas) {
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
        std::uint8_t* row = canvas.row(y);
        in.skip(1);  // packet count: unreliable for wide images, the width decides instead
        std::uint32_t x = 0;
        while (x < canvas.width) {
            const std::int8_t count = std::int8_t(in.u8());
            if (count > 0) {
                const std::uint8_t value = in.u8();
                const std::uint32_t n =
                    std::min<std::uint32_t>(std::uint32_t(count), canvas.width - x);
                std::memset(row + x, value, n);
                x += n;
            } else if (count < 0) {
                const std::uint32_t n = std::uint32_t(-int(count));
                // The whole literal run is consumed even when only part fits. For example, a count
                // of -3 with 2 columns left reads 3 bytes and copies 2.
                const std::uint8_t* src = in.take(n);
                std::memcpy(row + x, src, std::min(n, canvas.width - x));
                x += std::min(n, canvas.width - x);
            }
        }
    }
}

// Updates a run of consecutive lines starting at a given line. In each line a packet first skips
// columns, then a non-negative count copies that many literal bytes and a negative count repeats
// one byte. Lines or packets outside the canvas fail instead of being clipped.
void delta_fli(ByteReader& in, Canvas& canvas) {
    std::uint32_t y = in.u16le();
    const std::uint16_t lines = in.u16le();
    for (std::uint16_t l = 0; l < lines; ++l, ++y) {
        if (y >= canvas.height) in.fail("linha fora da imagem");
        std::uint8_t* row = canvas.row(y);
        const std::uint8_t packets = in.u8();
        std::uint32_t x = 0;
        for (std::uint8_t p = 0; p < packets; ++p) {
            x += in.u8();
            const std::int8_t count = std::int8_t(in.u8());
            const std::uint32_t n = count >= 0 ? std::uint32_t(count) : std::uint32_t(-int(count));
            // n is compared with the width first, so width - n cannot wrap before x is compared
            // with it.
            if (n > canvas.width || x > canvas.width - n) in.fail("pacote fora da imagem");
            if (count >= 0)
                std::memcpy(row + x, in.take(n), n);
            else
                std::memset(row + x, in.u8(), n);
            x += n;
        }
    }
}

// lines counts only lines that carry packets. Before each such line, a word with top bits 11 skips
// lines, 10 sets the line's last pixel, and 00 is the packet count; top bits 01 fail. Packets work
// on two-byte pixel pairs, so counts are in words.
void delta_flc(ByteReader& in, Canvas& canvas) {
    const std::uint16_t lines = in.u16le();
    std::uint32_t y = 0;
    for (std::uint16_t l = 0; l < lines; ++l) {
        std::uint16_t word;
        while (true) {  // optional skip and last-byte words before the packet count
            word = in.u16le();
            if ((word & 0xC000) == 0xC000) {
                // The word read as signed 16-bit is minus the number of lines to skip; for example
                // 0xFFFD skips 3 lines.
                y += std::uint32_t(-std::int16_t(word));
            } else if ((word & 0xC000) == 0x8000) {
                if (y >= canvas.height) in.fail("linha fora da imagem");
                // The low byte goes to the last column of the current line, for example 0x8005
                // writes 5 there.
                canvas.row(y)[canvas.width - 1] = std::uint8_t(word & 0xFF);
            } else if ((word & 0xC000) == 0) {
                break;
            } else {
                in.fail("código de linha inválido");
            }
        }
        if (y >= canvas.height) in.fail("linha fora da imagem");
        std::uint8_t* row = canvas.row(y);
        std::uint32_t x = 0;
        for (std::uint16_t p = 0; p < word; ++p) {
            x += in.u8();
            const std::int8_t count = std::int8_t(in.u8());
            const std::uint32_t n =
                2 * (count >= 0 ? std::uint32_t(count) : std::uint32_t(-int(count)));
            if (n > canvas.width || x > canvas.width - n) in.fail("pacote fora da imagem");
            if (count >= 0) {
                std::memcpy(row + x, in.take(n), n);
            } else {
                const std::uint8_t* pair = in.take(2);
                // A negative count repeats one pair. For example, -3 gives n = 6 and writes the
                // pair at x, x + 2 and x + 4.
                for (std::uint32_t i = 0; i < n; i += 2) std::memcpy(row + x + i, pair, 2);
            }
            x += n;
        }
        // After its packets the line is done, and skip words for the next line count from the line
        // below.
        ++y;
    }
}

// Applies the sub-chunks of one frame chunk to the canvas.
void apply_frame(ByteReader& in, Canvas& canvas) {
    const std::uint16_t chunks = in.u16le();
    in.skip(8);  // delay, reserved, width and height overrides
    // Stops at the declared sub-chunk count or when the frame's body is used up, whichever comes
    // first.
    for (std::uint16_t c = 0; c < chunks && in.remaining() > 0; ++c) {
        const std::size_t start = in.pos();
        // Writers sometimes count a byte or two past the end: the data there decides.
        const std::size_t size = std::min<std::size_t>(in.u32le(), in.size() - start);
        const std::uint16_t type = in.u16le();
        // A size below six cannot hold the chunk's own header, and the body length below would
        // wrap.
        if (size < CHUNK_HEADER) in.fail("bloco inválido");
        // The body reader is bounded to the chunk, so a decoder cannot read into the next
        // sub-chunk.
        ByteReader body(in.data() + start + CHUNK_HEADER, size - CHUNK_HEADER, "FLI");
        switch (type) {
            case COLOR_256:
                read_palette(body, canvas, false);
                break;
            case COLOR_64:
                read_palette(body, canvas, true);
                break;
            case BLACK:
                // Every index becomes 0, whatever colour palette entry 0 holds.
                std::fill(canvas.index.begin(), canvas.index.end(), 0);
                break;
            case BYTE_RUN:
                byte_run(body, canvas);
                break;
            case FLI_COPY:
                // A copy chunk must hold a full width × height bytes of indices.
                std::memcpy(canvas.index.data(), body.take(canvas.index.size()),
                            canvas.index.size());
                break;
            case DELTA_FLI:
                delta_fli(body, canvas);
                break;
            case DELTA_FLC:
                delta_flc(body, canvas);
                break;
            default:
                break;  // postage stamps and unknown chunks
        }
        // The next sub-chunk is found from the declared size, however much of the body the decoder
        // consumed.
        in.seek(start + size);
    }
}

}  // namespace

bool looks_like_fli(const QByteArray& head) {
    if (head.size() < 6) return false;
    // The magic is the little-endian 16-bit word that follows the first four bytes.
    const std::uint16_t magic = std::uint16_t(quint8(head[4]) | (quint8(head[5]) << 8));
    return magic == MAGIC_FLI || magic == MAGIC_FLC;
}

FrameSet decode_fli(const QByteArray& bytes, bool first_frame_only) {
    ByteReader in(bytes, "FLI");
    if (!looks_like_fli(bytes)) in.fail("assinatura ausente");
    in.seek(4);
    const std::uint16_t magic = in.u16le();
    const std::uint16_t frame_count = in.u16le();
    std::uint32_t width = in.u16le();
    std::uint32_t height = in.u16le();
    in.skip(4);  // depth, flags
    const std::uint32_t speed = in.u32le();
    in.seek(128);
    // An FLI header with both sides zero is read as 320 by 200.
    if (width == 0 && height == 0 && magic == MAGIC_FLI) width = 320, height = 200;
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    if (frame_count == 0) in.fail("nenhum quadro");
    // FLI speed is in 1/70 s ticks, so a speed of 5 gives 5000 / 70 = 71 ms. FLC speed is in
    // milliseconds and is capped so the cast to int holds.
    const int header_delay = magic == MAGIC_FLI
                                 ? int(std::uint64_t(speed) * 1000 / 70)
                                 : int(std::min<std::uint32_t>(speed, 1'000'000'000));

    // The canvas starts with every index 0.
    Canvas canvas{width, height, std::vector<std::uint8_t>(std::size_t(width) * height, 0)};
    FrameSet set;
    set.width = int(width);
    set.height = int(height);
    set.channels = 3;
    set.animated = frame_count > 1;
    std::size_t total = 0;
    // Stops at the header's frame count or when too few bytes remain for another chunk header.
    while (set.frames.size() < frame_count && in.remaining() >= CHUNK_HEADER) {
        const std::size_t start = in.pos();
        const std::size_t size = std::min<std::size_t>(in.u32le(), in.size() - start);
        const std::uint16_t type = in.u16le();
        // Without this check a size of zero would seek back to start and the loop would never
        // advance.
        if (size < CHUNK_HEADER) {
            if (!set.frames.empty()) break;  // a cut file keeps its whole frames
            in.fail("bloco inválido");
        }
        if (type == CHUNK_FRAME) {
            ByteReader body(in.data() + start + CHUNK_HEADER, size - CHUNK_HEADER, "FLI");
            // The frame's own delay sits right after the sub-chunk count, at chunk bytes 8 and 9,
            // so the chunk must be at least 10 bytes long to hold it.
            const std::uint16_t delay =
                size >= CHUNK_HEADER + 4
                    ? std::uint16_t(in.data()[start + 8] | (in.data()[start + 9] << 8))
                    : 0;
            try {
                apply_frame(body, canvas);
            } catch (const LoadError&) {
                if (set.frames.empty()) throw;
                break;  // a damaged frame ends the animation; the frames before it stay
            }
            FrameSet::Frame frame;
            // A delay of zero falls back to the header's speed.
            frame.duration_ms = delay ? int(delay) : header_delay;
            frame.pixels.resize(set.frame_bytes());
            std::uint8_t* out = frame.pixels.data();
            // Each palette index is expanded to its three RGB bytes, using the palette as it
            // stands after this frame's chunks.
            for (std::uint8_t i : canvas.index) {
                std::memcpy(out, canvas.palette[i], 3);
                out += 3;
            }
            total += frame.pixels.size();
            set.frames.push_back(std::move(frame));
            // The budget check runs after the frame is kept, so the frames held stop at most one
            // frame past the budget.
            if (first_frame_only || total > FRAME_BYTES_BUDGET) break;
        }  // prefix chunks and unknown top-level chunks are skipped
        in.seek(start + size);
    }
    if (set.frames.empty()) in.fail("nenhum quadro");
    // The header's count is replaced by the number of frames actually decoded, which may be fewer.
    set.animated = set.frames.size() > 1;
    return set;
}

}  // namespace orvane::decoders
