/*
 * Reads an icon or cursor directory, drops entries whose data lies outside the file or is under 16
 * bytes, then sorts the rest by pixel count and colour depth, largest first. PNG entries take
 * their true size from the PNG header. Cursor entries take their bit count from the bitmap, since
 * their directory holds a hotspot there. Each entry is then decoded through frame_set_from_buffer:
 * PNG data as is, bitmaps wrapped in a fresh one-entry icon. The first that decodes wins, else the
 * last error is thrown.
 */
#include "decoders/codec/ico_reader.h"

#include <algorithm>
#include <cstring>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"

namespace orvane::decoders {

namespace {

constexpr std::size_t DIRECTORY_ENTRY = 16;

struct Entry {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0;
    std::uint32_t size = 0, offset = 0;
};

// 24 bytes cover the 8-byte signature and the IHDR chunk header, with the width at 16 and the
// height at 20.
bool is_png(const std::uint8_t* data, std::size_t size) {
    return size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

}  // namespace

bool looks_like_ico(const QByteArray& head) {
    // Bytes 0 to 1 are reserved zero, bytes 2 to 3 hold type 1 or 2, and bytes 4 to 5 a non-zero
    // image count.
    return head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
           head[3] == 0 && (head[4] != 0 || head[5] != 0);
}

FrameSet decode_ico(const QByteArray& bytes) {
    ByteReader in(bytes, "ICO");
    if (!looks_like_ico(bytes)) in.fail("cabeçalho inválido");
    in.skip(2);
    const std::uint16_t type = in.u16le();
    const std::uint16_t count = in.u16le();
    std::vector<Entry> entries;
    for (std::uint16_t i = 0; i < count; ++i) {
        Entry e;
        const std::uint8_t w = in.u8(), h = in.u8();
        // A directory size byte of 0 stands for 256.
        e.width = w ? w : 256;
        e.height = h ? h : 256;
        in.skip(4);  // colour count, reserved, planes / hotspot x
        e.bits = in.u16le();
        e.size = in.u32le();
        e.offset = in.u32le();
        // e.size is compared with what remains after the offset rather than summed, so a huge
        // offset plus size cannot wrap around.
        if (e.offset > in.size() || e.size > in.size() - e.offset || e.size < 16) continue;
        const std::uint8_t* data = in.data() + e.offset;
        if (is_png(data, e.size)) {  // the directory cannot state sizes above 256
            e.width = load_u32be(data + 16);
            e.height = load_u32be(data + 20);
        } else if (type == 2) {
            // For a cursor, directory bytes 6 to 7 hold the hotspot, so the bit count is read from
            // the bitmap header's biBitCount at bytes 14 to 15.
            e.bits = std::uint16_t(data[14] | (data[15] << 8));  // hotspot in the directory
        }
        entries.push_back(e);
    }
    if (entries.empty()) in.fail("nenhuma imagem válida");
    // Example order: 256×256 32-bit, then 256×256 8-bit, then 48×48. stable_sort keeps directory
    // order among exact ties.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::uint64_t pa = std::uint64_t(a.width) * a.height;
        const std::uint64_t pb = std::uint64_t(b.width) * b.height;
        return pa != pb ? pa > pb : a.bits > b.bits;
    });

    QString last_error;
    for (const Entry& e : entries) {  // the largest that decodes
        const std::uint8_t* data = in.data() + e.offset;
        QByteArray file;
        if (is_png(data, e.size)) {
            file = QByteArray(reinterpret_cast<const char*>(data), qsizetype(e.size));
        } else {
            // A one-entry icon around the bitmap, for ImageMagick's icon reader.
            const std::uint8_t header[6] = {0, 0, 1, 0, 1, 0};
            file.append(reinterpret_cast<const char*>(header), 6);
            std::uint8_t dir[DIRECTORY_ENTRY] = {};
            // Sizes of 256 and up are written as 0, the directory's way of saying 256.
            dir[0] = std::uint8_t(e.width >= 256 ? 0 : e.width);
            dir[1] = std::uint8_t(e.height >= 256 ? 0 : e.height);
            // Planes field set to 1.
            dir[4] = 1;
            dir[6] = std::uint8_t(e.bits);
            dir[7] = std::uint8_t(e.bits >> 8);
            for (int i = 0; i < 4; ++i) {
                dir[8 + i] = std::uint8_t(e.size >> (8 * i));
                // The image data begins right after the 6-byte header and one 16-byte entry, at
                // offset 22.
                dir[12 + i] = std::uint8_t(22u >> (8 * i));
            }
            file.append(reinterpret_cast<const char*>(dir), DIRECTORY_ENTRY);
            file.append(reinterpret_cast<const char*>(data), qsizetype(e.size));
        }
        try {
            return frame_set_from_buffer(file.constData(), std::size_t(file.size()));
        } catch (const vips::VError& error) {
            last_error = codec_error_text(error);
        } catch (const LoadError& error) {
            last_error = error.text();
        }
    }
    // entries is never empty here, so at least one attempt has set last_error.
    throw LoadError(QStringLiteral("ICO: %1").arg(last_error));
}

}  // namespace orvane::decoders
