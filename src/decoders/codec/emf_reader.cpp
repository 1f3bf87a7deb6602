/*
 * Checks for and renders an Enhanced Metafile. The header gives the picture frame and the
 * reference device, and from these the code derives a canvas size and a device-to-image transform.
 * Each record, from the end of the header record onward, is then cut into its own reader and
 * handed to an EmfPlayer drawing on that canvas. The player gets the object count before any
 * record is played. The painter's block closes before the canvas bytes are copied into a one-frame
 * RGBA FrameSet.
 */
#include "decoders/codec/emf_reader.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/emf_player.h"

namespace orvane::decoders {

namespace {

constexpr std::uint32_t SIGNATURE = 0x464D4520;  // " EMF"

}  // namespace

bool looks_like_emf(const QByteArray& head) {
    // 44 bytes are needed to reach the signature word at offset 40, and the first word must be the
    // header record's type.
    if (head.size() < 44) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
    return load_u32le(p) == emr::HEADER && load_u32le(p + 40) == SIGNATURE;
}

FrameSet decode_emf(const QByteArray& bytes) {
    ByteReader in(bytes, "EMF");
    if (!looks_like_emf(bytes)) in.fail("assinatura ausente");
    // Offset 8 passes over the header record's own type and size words.
    in.seek(8);
    in.skip(16);  // bounds, device pixels
    // The frame is read as signed 32-bit left, top, right and bottom, so width and height come
    // from right minus left and bottom minus top.
    const double frame[4] = {double(std::int32_t(in.u32le())), double(std::int32_t(in.u32le())),
                             double(std::int32_t(in.u32le())), double(std::int32_t(in.u32le()))};
    in.skip(4 + 4);  // signature, version
    // The size the header claims for the whole file; records are walked only up to the smaller of
    // this and the real buffer.
    const std::uint32_t total = in.u32le();
    in.skip(4);  // records
    const std::uint32_t handles = in.u16le();
    in.skip(2 + 4 + 4 + 4);  // reserved, description
    const double device_px[2] = {double(std::int32_t(in.u32le())),
                                 double(std::int32_t(in.u32le()))};
    const double device_mm[2] = {double(std::int32_t(in.u32le())),
                                 double(std::int32_t(in.u32le()))};
    // Both axes are checked because the vertical pixels-per-millimetre ratio is used on its own
    // for top_px and sy.
    if (device_px[0] <= 0 || device_mm[0] <= 0 || device_px[1] <= 0 || device_mm[1] <= 0)
        in.fail("dispositivo de referência inválido");
    const double px_per_mm = device_px[0] / device_mm[0];

    // The frame (0.01 mm, inclusive) in reference-device pixels, and the canvas at 96 dpi.
    const double frame_w_mm = (frame[2] - frame[0]) / 100.0;
    const double frame_h_mm = (frame[3] - frame[1]) / 100.0;
    if (!(frame_w_mm > 0) || !(frame_h_mm > 0)) in.fail("moldura vazia");
    // Worked example: a frame of 21000 by 29700 hundredths of a millimetre is 210 by 297 mm, which
    // is about 793.7 by 1122.5 pixels at 96 dpi. The longer side lies within the bounds, so grow
    // is 1 and the canvas is 794 by 1123.
    double w = frame_w_mm / 25.4 * 96, h = frame_h_mm / 25.4 * 96;
    const double longer = std::max(w, h);
    const double grow = longer < EMF_MIN_SIDE   ? EMF_MIN_SIDE / longer
                        : longer > EMF_MAX_SIDE ? EMF_MAX_SIDE / longer
                                                : 1.0;
    // The floor of one keeps a very thin side from rounding to zero pixels.
    const int width = std::max(1, int(std::lround(w * grow)));
    const int height = std::max(1, int(std::lround(h * grow)));
    if (width > EMF_MAX_SIDE || height > EMF_MAX_SIDE) in.fail("proporção absurda");
    const double left_px = frame[0] / 100.0 * px_per_mm;
    const double top_px = frame[1] / 100.0 * (device_px[1] / device_mm[1]);
    const double sx = width / (frame_w_mm * px_per_mm);
    const double sy = height / (frame_h_mm * (device_px[1] / device_mm[1]));
    // Each axis maps the frame's span in device pixels onto the canvas and shifts the frame's
    // corner to the origin. For example, at 4 px/mm a left edge of 1000 (10 mm) is device x 40. A
    // 200 mm wide frame on a 1024-pixel canvas gives sx = 1024 / 800 = 1.28, so x 40 lands on 0.
    const QTransform device_to_image(sx, 0, 0, sy, -left_px * sx, -top_px * sy);

    QImage canvas(width, height, QImage::Format_RGBA8888);
    if (canvas.isNull()) in.fail("memória insuficiente");
    // Areas no record draws on stay transparent.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        EmfPlayer player(painter, device_to_image, px_per_mm);
        player.set_object_count(handles);
        const std::size_t end = std::min<std::size_t>(total, bytes.size());
        // Records begin where the header record ends, at the size stored in its second word, so
        // any extra header content is passed over whole.
        std::size_t pos = load_u32le(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 4);
        bool ended = false;
        while (!ended && pos + 8 <= end) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + pos;
            const std::uint32_t type = load_u32le(p), size = load_u32le(p + 4);
            // Because the loop guarantees pos + 8 <= end, end - pos cannot wrap, and a record may
            // not run past the bytes being walked.
            if (size < 8 || size % 4 != 0 || size > end - pos) in.fail("registro inválido");
            // Each record gets a reader bounded to its own size, so the player reads within that
            // record only.
            ByteReader record(p, size, "EMF");
            record.skip(8);
            // The end record is not played; it stops the walk even if bytes follow it.
            if (type == emr::EOF_RECORD)
                ended = true;
            else
                player.play(type, record);
            pos += size;
        }
        // A metafile ends with its end record; without one it was cut short.
        if (!ended) in.truncated();
    }

    FrameSet set;
    set.width = width;
    set.height = height;
    set.channels = 4;
    FrameSet::Frame frame_out;
    // With four bytes per pixel each scanline is already 32-bit aligned, so the buffer is exactly
    // width × height × 4 bytes in R, G, B, A order.
    frame_out.pixels.assign(canvas.constBits(), canvas.constBits() + canvas.sizeInBytes());
    set.frames.push_back(std::move(frame_out));
    return set;
}

}  // namespace orvane::decoders
