/*
 * Parses an IFUNC text header of "key: value" lines up to the 0x1A mark, with optional zero
 * padding before it. Type and size default to greyscale 512×512 when absent. An optional 768-byte
 * LUT may follow the header. Rows are then read bottom line first and laid out top-down, each
 * unpacked according to the Layout chosen from the image type. A grey image with a non-grey LUT
 * comes out as RGB.
 */
#include "decoders/codec/im_reader.h"

#include <cstring>

#include <QList>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {

constexpr int MAX_SIDE = 65535;
constexpr int MAX_HEADER_LINES = 100;

// How the pixels of an image type are stored.
enum class Storage { Bits1, Grey, Interleaved3, LinePlanes };

// planes and channels differ only for RGBX, whose fourth stored plane is skipped.
struct Layout {
    Storage storage;
    int planes;    // samples per pixel as stored
    int channels;  // samples per pixel given out
};

bool layout_for(const QByteArray& type, Layout* layout) {
    if (type == "0 1 image" || type == "L 1 image" || type == "B1 image")
        *layout = {Storage::Bits1, 1, 1};
    else if (type == "Greyscale image" || type == "Grayscale image")
        *layout = {Storage::Grey, 1, 1};
    else if (type == "RGB image")
        *layout = {Storage::LinePlanes, 3, 3};
    else if (type == "X 24 image")
        *layout = {Storage::Interleaved3, 3, 3};
    else if (type == "LA image")
        *layout = {Storage::LinePlanes, 2, 2};
    else if (type == "RGBA image")
        *layout = {Storage::LinePlanes, 4, 4};
    else if (type == "RGBX image")
        *layout = {Storage::LinePlanes, 4, 3};
    else
        return false;
    return true;
}

}  // namespace

bool looks_like_im(const QByteArray& head) {
    return head.startsWith("Image type:") || head.startsWith("Name:") ||
           (head.contains("\nImage type:") && head.contains("Image size"));
}

FrameSet decode_im(const QByteArray& bytes) {
    ByteReader in(bytes, "IM");
    // These defaults stand when the header leaves out type or size.
    QByteArray type = "Greyscale image";
    int width = 512, height = 512;
    bool have_lut = false, known = false;
    // Blank lines count toward the limit as well.
    for (int lines = 0;; ++lines) {
        if (lines > MAX_HEADER_LINES) in.fail("cabeçalho longo demais");
        const std::uint8_t first = in.u8();
        if (first == 0x1A) break;
        // Zero bytes pad the header; the mark that follows ends it.
        if (first == 0) {  // padding up to the end-of-header mark
            while (in.u8() != 0x1A) {
            }
            break;
        }
        if (first == '\r' || first == '\n') continue;
        QByteArray line(1, char(first));
        while (true) {
            const char c = char(in.u8());
            if (c == '\n') break;
            // A line longer than about 100 bytes fails, which bounds the time spent on non-IFUNC
            // data.
            if (line.size() > 100) in.fail("linha de cabeçalho longa demais");
            line.append(c);
        }
        // trimmed also drops the '\r' of CRLF lines.
        line = line.trimmed();
        const int colon = line.indexOf(':');
        // A line must have a key before its colon.
        if (colon <= 0) in.fail("cabeçalho inválido");
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "Image type") {
            type = value;
            known = true;
        } else if (key == "Image size (x*y)") {
            // "640*480" splits into 640 and 480; any other shape fails.
            const QList<QByteArray> parts = value.split('*');
            bool ok_w = false, ok_h = false;
            if (parts.size() == 2) {
                width = parts[0].trimmed().toInt(&ok_w);
                height = parts[1].trimmed().toInt(&ok_h);
            }
            if (!ok_w || !ok_h) in.fail("tamanho inválido");
            known = true;
        } else if (key == "Lut") {
            // Only the presence of a Lut line matters; its value is not read.
            have_lut = true;
        } else if (key == "Name" || key == "File size (no of images)") {
            known = true;
        }
    }
    if (!known) in.fail("cabeçalho sem campos de imagem");
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    Layout layout{};
    if (!layout_for(type, &layout)) in.fail("tipo de imagem não suportado");
    // The LUT holds 256 red, then 256 green, then 256 blue bytes.
    const std::uint8_t* lut = have_lut ? in.take(768) : nullptr;
    bool grey_lut = true;
    // Equal red, green and blue at all 256 entries make it a grey curve, applied to the single
    // channel.
    if (lut)
        for (int i = 0; i < 256 && grey_lut; ++i)
            grey_lut = lut[i] == lut[i + 256] && lut[i] == lut[i + 512];

    FrameSet set;
    set.width = width;
    set.height = height;
    set.channels = layout.channels;
    // Only grey storage uses a colour LUT as a palette; other layouts ignore the LUT.
    const bool palette = lut && !grey_lut && layout.storage == Storage::Grey;
    if (palette) set.channels = 3;
    FrameSet::Frame frame;
    frame.pixels.resize(set.frame_bytes());
    const std::size_t w = std::size_t(width);
    const std::size_t row_bytes = w * std::size_t(set.channels);
    // Lines are stored bottom to top.
    for (int y = height - 1; y >= 0; --y) {
        // Writing at row y from height − 1 down turns the stored bottom-up order into top-down
        // output.
        std::uint8_t* out = frame.pixels.data() + std::size_t(y) * row_bytes;
        switch (layout.storage) {
            case Storage::Bits1: {
                const std::uint8_t* row = in.take((w + 7) / 8);
                for (std::size_t x = 0; x < w; ++x)
                    *out++ = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                break;
            }
            case Storage::Grey: {
                const std::uint8_t* row = in.take(w);
                for (std::size_t x = 0; x < w; ++x) {
                    if (palette) {
                        // Each index expands to red, green and blue.
                        for (int c = 0; c < 3; ++c) *out++ = lut[c * 256 + row[x]];
                    } else {
                        *out++ = lut ? lut[row[x]] : row[x];
                    }
                }
                break;
            }
            case Storage::Interleaved3: {
                const std::uint8_t* row = in.take(w * 3);
                std::memcpy(out, row, w * 3);
                out += w * 3;
                break;
            }
            case Storage::LinePlanes: {
                const std::uint8_t* row = in.take(w * std::size_t(layout.planes));
                // Plane c of a row starts at c × w. For RGBX with w = 4, R sits at bytes 0–3, G at
                // 4–7, B at 8–11, and X at 12–15 is never read.
                for (std::size_t x = 0; x < w; ++x)
                    for (int c = 0; c < layout.channels; ++c) *out++ = row[std::size_t(c) * w + x];
                break;
            }
        }
    }
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
