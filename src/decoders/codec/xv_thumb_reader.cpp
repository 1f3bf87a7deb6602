/*
 * Decodes an XV thumbnail into one 8-bit RGB frame. After the "P7 332" signature is checked, the
 * signature line and any '#' comment lines are skipped, and width and height come from the next
 * line. Each following byte is one pixel in 3-3-2 packing and is spread to three 0..255 channels.
 * Every failure goes through the ByteReader's fail.
 */
#include "decoders/codec/xv_thumb_reader.h"

#include <QList>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {

constexpr int MAX_SIDE = 65535;

// One text line without its newline; throws at the end of the data.
QByteArray read_line(ByteReader& in) {
    QByteArray line;
    while (true) {
        const char c = char(in.u8());
        if (c == '\n') return line;
        // Caps a line at about 4096 bytes, so header data without a newline fails early instead of
        // growing until the data runs out.
        if (line.size() > 4096) in.fail("linha de cabeçalho longa demais");
        line.append(c);
    }
}

}  // namespace

bool looks_like_xv_thumb(const QByteArray& head) {
    return head.startsWith("P7 332");
}

FrameSet decode_xv_thumb(const QByteArray& bytes) {
    ByteReader in(bytes, "XV");
    if (!looks_like_xv_thumb(bytes)) in.fail("assinatura ausente");
    // Discards the signature line itself, which looks_like_xv_thumb has already matched.
    read_line(in);
    QByteArray line;
    do line = read_line(in);
    while (line.startsWith('#'));
    const QList<QByteArray> fields = line.simplified().split(' ');
    bool ok_w = false, ok_h = false;
    // With fewer than two fields the ok flags stay false, so the size check below fails as it does
    // for non-numeric text.
    const int width = fields.size() >= 2 ? fields[0].toInt(&ok_w) : 0;
    const int height = fields.size() >= 2 ? fields[1].toInt(&ok_h) : 0;
    if (!ok_w || !ok_h || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");

    FrameSet set;
    set.width = width;
    set.height = height;
    set.channels = 3;
    const std::size_t pixels = std::size_t(width) * height;
    const std::uint8_t* data = in.take(pixels);
    FrameSet::Frame frame;
    frame.pixels.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned v = data[i];
        // Worked example: byte 0x6D (0110 1101) gives red bits 011 = 3, so 3*255/7 = 109; green
        // bits 011, also 109; and blue bits 01, so 1*255/3 = 85.
        frame.pixels[i * 3] = std::uint8_t(((v >> 5) & 7) * 255 / 7);
        frame.pixels[i * 3 + 1] = std::uint8_t(((v >> 2) & 7) * 255 / 7);
        frame.pixels[i * 3 + 2] = std::uint8_t((v & 3) * 255 / 3);
    }
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
