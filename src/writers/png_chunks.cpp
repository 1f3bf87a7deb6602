#include "writers/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvane::viewer {

namespace {

const QByteArray SIGNATURE("\x89PNG\r\n\x1a\n", 8);

struct Chunk {
    QByteArray type;
    QByteArray data;
    QByteArray whole;  // length, type, data and CRC as stored
};

quint32 be32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The chunks of a PNG file up to IEND; nothing when it is no PNG or a chunk runs past the end.
std::optional<std::vector<Chunk>> chunks_of(const QByteArray& file) {
    if (!file.startsWith(SIGNATURE)) return std::nullopt;
    std::vector<Chunk> out;
    qsizetype at = SIGNATURE.size();
    while (at + 12 <= file.size()) {
        const quint32 length = be32(file, at);
        if (length > quint32(file.size() - at - 12)) return std::nullopt;
        out.push_back(
            Chunk{file.mid(at + 4, 4), file.mid(at + 8, length), file.mid(at, 12 + length)});
        at += 12 + qsizetype(length);
        if (out.back().type == "IEND") return out;
    }
    return std::nullopt;
}

Chunk make_chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray whole;
    const auto put32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) whole.append(char((v >> shift) & 0xFF));
    };
    put32(quint32(data.size()));
    whole.append(type);
    whole.append(data);
    const QByteArray covered = type + data;
    put32(quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(covered.constData()), uInt(covered.size()))));
    return Chunk{type, data, whole};
}

Chunk time_chunk(const QDateTime& when) {
    const QDateTime utc = when.toUTC();
    const int year = utc.date().year();
    QByteArray data;
    data.append(char((year >> 8) & 0xFF));
    data.append(char(year & 0xFF));
    for (const int v : {utc.date().month(), utc.date().day(), utc.time().hour(),
                        utc.time().minute(), utc.time().second()})
        data.append(char(v));
    return make_chunk("tIME", data);
}

bool is_text(const QByteArray& type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// A text chunk's keyword (up to its first zero byte).
QByteArray keyword(const Chunk& chunk) {
    const qsizetype end = chunk.data.indexOf('\0');
    return end < 0 ? chunk.data : chunk.data.left(end);
}

// Texts through which the metadata writer stores EXIF, XMP and IPTC: they hold the turned
// metadata in the written file.
bool metadata_text(const Chunk& chunk) {
    const QByteArray key = keyword(chunk);
    return key == "XML:com.adobe.xmp" || key.startsWith("Raw profile type");
}

// Chunks that describe the colours: they precede the palette.
bool colour_chunk(const QByteArray& type) {
    static const QByteArray types[] = {"gAMA", "cHRM", "sRGB", "cICP", "mDCv", "cLLi", "sBIT"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Chunks whose meaning follows the pixel format (bit depth, colour type, palette).
bool format_chunk(const QByteArray& type) {
    return type == "sBIT" || type == "bKGD" || type == "hIST" || type == "tRNS";
}

// Known chunks that hold whatever the pixels become: density, texts, suggested palettes.
bool description_chunk(const QByteArray& type) {
    static const QByteArray types[] = {"gAMA", "cHRM", "sRGB", "cICP", "mDCv", "cLLi",
                                       "pHYs", "sPLT", "tEXt", "zTXt", "iTXt"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Whether an unknown ancillary chunk may be copied into an edited file (its fourth letter in
// lower case).
bool safe_to_copy(const QByteArray& type) {
    return type.size() == 4 && (type.at(3) & 0x20) != 0;
}

const Chunk* find(const std::vector<Chunk>& chunks, const QByteArray& type) {
    const auto found =
        std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.type == type; });
    return found == chunks.end() ? nullptr : &*found;
}

bool same_pixel_format(const std::vector<Chunk>& a, const std::vector<Chunk>& b) {
    const Chunk* ha = find(a, "IHDR");
    const Chunk* hb = find(b, "IHDR");
    if (!ha || !hb || ha->data.size() < 13 || hb->data.size() < 13) return false;
    if (ha->data.mid(8, 2) != hb->data.mid(8, 2)) return false;  // bit depth and colour type
    const Chunk* pa = find(a, "PLTE");
    const Chunk* pb = find(b, "PLTE");
    return bool(pa) == bool(pb) && (!pa || pa->data == pb->data);
}

bool carried(const Chunk& chunk, bool same_format) {
    const QByteArray& type = chunk.type;
    if (type.isEmpty() || (type.at(0) & 0x20) == 0) return false;  // critical: the writer's own
    if (is_text(type)) return !metadata_text(chunk);
    if (format_chunk(type)) return same_format;
    if (description_chunk(type) || type == "tIME") return true;
    // The colour profile and EXIF hold the turned metadata; animation and known chunks of the
    // layout (offsets, scale, stereo) no longer fit an edited picture.
    static const QByteArray known[] = {"iCCP", "eXIf", "acTL", "fcTL", "fdAT",
                                       "oFFs", "sCAL", "pCAL", "sTER"};
    if (std::find(std::begin(known), std::end(known), type) != std::end(known)) return false;
    return safe_to_copy(type);
}

// Whether the written chunk gives way to the source's: one of the same type (a text: with the
// same keyword).
bool replaced_by(const Chunk& written, const std::vector<Chunk>& kept) {
    return std::any_of(kept.begin(), kept.end(), [&](const Chunk& k) {
        if (is_text(k.type)) return is_text(written.type) && keyword(written) == keyword(k);
        return written.type == k.type;
    });
}

// The density with its horizontal and vertical pixels per unit exchanged.
Chunk swapped_density(const Chunk& density) {
    if (density.data.size() != 9) return density;
    return make_chunk("pHYs", density.data.mid(4, 4) + density.data.left(4) + density.data.mid(8));
}

}  // namespace

QByteArray with_source_chunks(const QByteArray& source, const QByteArray& written,
                              const QDateTime& saved_at, bool swap_sides) {
    const auto from = chunks_of(source);
    const auto to = chunks_of(written);
    if (!from || !to) return written;
    const bool same_format = same_pixel_format(*from, *to);
    // The source's chunks to carry, split by where they go: before the palette (colours), before
    // the pixels, or after them.
    std::vector<Chunk> kept, before_palette, before_pixels, after_pixels;
    bool past_pixels = false;
    for (const Chunk& c : *from) {
        if (c.type == "IDAT") past_pixels = true;
        if (!carried(c, same_format)) continue;
        const Chunk chunk = c.type == "tIME"                 ? time_chunk(saved_at)
                            : c.type == "pHYs" && swap_sides ? swapped_density(c)
                                                             : c;
        kept.push_back(chunk);
        if (colour_chunk(c.type))
            before_palette.push_back(chunk);
        else if (past_pixels)
            after_pixels.push_back(chunk);
        else
            before_pixels.push_back(chunk);
    }
    if (kept.empty()) return written;
    QByteArray out = SIGNATURE;
    const auto append = [&](const std::vector<Chunk>& chunks) {
        for (const Chunk& c : chunks) out.append(c.whole);
    };
    bool palette_done = false, pixels_done = false;
    for (const Chunk& c : *to) {
        if (!palette_done && (c.type == "PLTE" || c.type == "IDAT")) {
            append(before_palette);
            palette_done = true;
        }
        if (!pixels_done && c.type == "IDAT") {
            append(before_pixels);
            pixels_done = true;
        }
        if (c.type == "IEND") append(after_pixels);
        if (c.type != "IHDR" && c.type != "IEND" && (c.type.at(0) & 0x20) != 0 &&
            replaced_by(c, kept))
            continue;
        out.append(c.whole);
    }
    return out;
}

}  // namespace orvane::viewer
