/*
 * Decodes a BLP texture held in memory into one RGB or RGBA frame taken from its largest mipmap.
 * decode_blp checks the signature, and read_header walks the fixed header once to record where
 * that mipmap and the palette or shared JPEG header lie. One of four decoders is then picked by
 * compression and encoding. Every decoder reads through the same ByteReader, so a read or seek
 * outside the buffer, or a size or encoding the header makes impossible, ends in a LoadError. Each
 * decoder turns the stored BGR(A) sample order into RGB(A).
 */
#include "decoders/codec/blp_reader.h"

#include <cstring>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/dxt_blocks.h"
#include "decoders/codec/frame_budget.h"

namespace orvane::decoders {

namespace {

// Upper bound for width and height: with both at most 65535, width * height stays below 2^32.
constexpr std::uint32_t MAX_SIDE = 65535;

struct Header {
    bool blp2 = false;
    std::uint32_t compression = 0;  // 0 JPEG, 1 palette / direct
    std::uint8_t encoding = 0;      // BLP2: 1 palette, 2 DXT, 3 raw BGRA
    std::uint32_t alpha_bits = 0;
    std::uint8_t alpha_encoding = 0;  // BLP2 DXT: 0 DXT1, 1 DXT3, 7 DXT5
    std::uint32_t width = 0, height = 0;
    std::uint32_t offset = 0, length = 0;  // the largest mipmap
    // Position just after the 16 offsets and 16 lengths, where the palette or the JPEG header size
    // begins.
    std::size_t palette_at = 0;
};

// Fields are read in file order, so each skip matters: BLP2 has four one-byte fields where BLP1
// has a 32-bit alpha depth, and BLP1 has two more 32-bit words after the size. Only the first of
// the 16 mipmap offsets and the first of the 16 lengths are kept.
Header read_header(ByteReader& in) {
    Header h;
    const std::uint8_t* magic = in.take(4);
    // decode_blp has already matched BLP1 or BLP2, so the fourth byte alone tells the versions
    // apart.
    h.blp2 = magic[3] == '2';
    h.compression = in.u32le();
    if (h.blp2) {
        h.encoding = in.u8();
        h.alpha_bits = in.u8();
        h.alpha_encoding = in.u8();
        in.skip(1);  // has mipmaps
    } else {
        h.alpha_bits = in.u32le();
    }
    h.width = in.u32le();
    h.height = in.u32le();
    if (!h.blp2) in.skip(8);  // picture type, has mipmaps
    h.offset = in.u32le();
    in.skip(15 * 4);
    h.length = in.u32le();
    in.skip(15 * 4);
    h.palette_at = in.pos();
    if (h.width == 0 || h.height == 0 || h.width > MAX_SIDE || h.height > MAX_SIDE)
        in.fail("tamanho inválido");
    // Comparing length with size - offset instead of offset + length avoids 32-bit wrap-around;
    // afterwards every decoder may read [offset, offset + length) directly through data().
    if (h.offset > in.size() || h.length > in.size() - h.offset) in.truncated();
    return h;
}

// BLP1 stores a JPEG whose shared tables sit in the header; colours come out as BGR.
FrameSet decode_jpeg(ByteReader& in, const Header& h) {
    in.seek(h.palette_at);
    const std::uint32_t header_size = in.u32le();
    const std::uint8_t* jpeg_header = in.take(header_size);
    // The shared header bytes are copied first and the mipmap bytes appended, forming one whole
    // JPEG stream for libvips.
    QByteArray jpeg(reinterpret_cast<const char*>(jpeg_header), qsizetype(header_size));
    jpeg.append(reinterpret_cast<const char*>(in.data() + h.offset), qsizetype(h.length));
    vips::VImage image;
    try {
        image = vips::VImage::new_from_buffer(
            jpeg.constData(), std::size_t(jpeg.size()), "",
            vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        // CMYK JPEGs are converted to sRGB so that the channel swap below meets three colour
        // bands.
        if (image.interpretation() == VIPS_INTERPRETATION_CMYK)
            image = image.icc_import().colourspace(VIPS_INTERPRETATION_sRGB);
    } catch (const vips::VError& error) {
        in.fail(codec_error_text(error).toUtf8().constData());
    }
    FrameSet set = frame_set_from_vips(image);
    // Swaps the first and third sample of each pixel, stepping by the channel count: with 4
    // channels bytes 0 and 2, then 4 and 6, trade places, and alpha stays put.
    if (set.channels >= 3)
        for (std::size_t i = 0; i + 2 < set.frames[0].pixels.size(); i += set.channels)
            std::swap(set.frames[0].pixels[i], set.frames[0].pixels[i + 2]);
    return set;
}

// Palette indices followed by alpha samples of alpha_bits (0, 1, 4 or 8) each.
FrameSet decode_palette(ByteReader& in, const Header& h) {
    in.seek(h.palette_at);
    const std::uint8_t* palette = in.take(256 * 4);  // BGRA
    const std::size_t pixels = std::size_t(h.width) * h.height;
    if (h.alpha_bits != 0 && h.alpha_bits != 1 && h.alpha_bits != 4 && h.alpha_bits != 8)
        in.fail("profundidade de alfa inválida");
    // Bits rounded up to whole bytes: 4x2 pixels with 4-bit alpha give (32 + 7) / 8 = 4 bytes, so
    // length must be at least 8 + 4 = 12.
    const std::size_t alpha_bytes = (pixels * h.alpha_bits + 7) / 8;
    if (h.length < pixels + alpha_bytes) in.truncated();
    const std::uint8_t* index = in.data() + h.offset;
    const std::uint8_t* alpha = index + pixels;

    FrameSet set;
    set.width = int(h.width);
    set.height = int(h.height);
    set.channels = h.alpha_bits ? 4 : 3;
    FrameSet::Frame frame;
    frame.pixels.resize(set.frame_bytes());
    std::uint8_t* out = frame.pixels.data();
    for (std::size_t i = 0; i < pixels; ++i, out += set.channels) {
        const std::uint8_t* bgra = palette + std::size_t(index[i]) * 4;
        out[0] = bgra[2];
        out[1] = bgra[1];
        out[2] = bgra[0];
        if (h.alpha_bits == 8)
            out[3] = alpha[i];
        else if (h.alpha_bits == 4)
            out[3] = std::uint8_t(((alpha[i / 2] >> (4 * (i % 2))) & 15) * 17);
        else if (h.alpha_bits == 1)
            out[3] = (alpha[i / 8] >> (i % 8)) & 1 ? 255 : 0;
    }
    set.frames.push_back(std::move(frame));
    return set;
}

FrameSet decode_dxt_mip(ByteReader& in, const Header& h) {
    DxtKind kind;
    // The BLP2 alpha encoding picks the block format; DXT1 counts as having alpha only when
    // alpha_bits is non-zero.
    switch (h.alpha_encoding) {
        case 0:
            kind = h.alpha_bits ? DxtKind::Dxt1Alpha : DxtKind::Dxt1;
            break;
        case 1:
            kind = DxtKind::Dxt3;
            break;
        case 7:
            kind = DxtKind::Dxt5;
            break;
        default:
            in.fail("codificação de alfa desconhecida");
    }
    // The block data must fit inside the declared mipmap length before decode_dxt reads it.
    if (dxt_data_size(kind, h.width, h.height) > h.length) in.truncated();
    FrameSet set;
    set.width = int(h.width);
    set.height = int(h.height);
    set.channels = 4;
    set.frames.push_back({decode_dxt(kind, in.data() + h.offset, h.width, h.height), 0});
    if (!h.alpha_bits) {  // opaque texture: drop the alpha channel
        std::vector<std::uint8_t>& px = set.frames[0].pixels;
        std::size_t o = 0;
        // Packs RGBA into RGB in place: the write position never passes the read position (pixel 1
        // moves from byte 4 to byte 3), so memmove handles the overlap and resize drops the freed
        // tail.
        for (std::size_t i = 0; i < px.size(); i += 4, o += 3) std::memmove(&px[o], &px[i], 3);
        px.resize(o);
        set.channels = 3;
    }
    return set;
}

FrameSet decode_bgra(ByteReader& in, const Header& h) {
    const std::size_t pixels = std::size_t(h.width) * h.height;
    // Four bytes per pixel must lie within the mipmap; the copy then swaps B and R in each pixel.
    if (h.length < pixels * 4) in.truncated();
    FrameSet set;
    set.width = int(h.width);
    set.height = int(h.height);
    set.channels = 4;
    FrameSet::Frame frame;
    frame.pixels.assign(in.data() + h.offset, in.data() + h.offset + pixels * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        std::swap(frame.pixels[i], frame.pixels[i + 2]);
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace

bool looks_like_blp(const QByteArray& head) {
    return head.startsWith("BLP1") || head.startsWith("BLP2");
}

// Compression 0 means JPEG in either version. Compression 1 means palette for every BLP1 file,
// while BLP2 chooses by encoding 1, 2 or 3. Any other value fails.
FrameSet decode_blp(const QByteArray& bytes) {
    ByteReader in(bytes, "BLP");
    if (!looks_like_blp(bytes)) in.fail("assinatura ausente");
    const Header h = read_header(in);
    if (h.compression == 0) return decode_jpeg(in, h);
    if (h.compression != 1) in.fail("compressão desconhecida");
    if (!h.blp2 || h.encoding == 1) return decode_palette(in, h);
    if (h.encoding == 2) return decode_dxt_mip(in, h);
    if (h.encoding == 3) return decode_bgra(in, h);
    in.fail("codificação desconhecida");
}

}  // namespace orvane::decoders
