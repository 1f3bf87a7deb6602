/*
 * Builds small files at test time that imply far more work than they hold: a raw file whose
 * metadata directory claims about four billion entries, a real JPEG-LS image encoded with CharLS
 * and cut short, an SVG repeating one entity many times, and a PDF whose forms each draw the one
 * below twice. Each function returns the whole file as bytes and shares no state with the others.
 */
#include "runaway_recipes.h"

#include <charls/charls.h>

#include <memory>

#include <QList>
#include <vector>

namespace orvane::testing {

namespace {

// Overwrites four existing bytes little-endian without growing the array, so at + 3 must already
// lie inside out.
void put_le32(QByteArray& out, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((value >> (8 * i)) & 0xff);
}

struct EncoderDeleter {
    void operator()(charls_jpegls_encoder* e) const { charls_jpegls_encoder_destroy(e); }
};

}  // namespace

QByteArray phase_one_endless_directory() {
    // The 2200 zero bytes keep every offset written below inside the file; fields left unset read
    // as zero.
    QByteArray file(2200, '\0');
    file.replace(0, 4, "IIII");
    put_le32(file, 4, 0x52617700);   // "Raw" in the upper three bytes
    put_le32(file, 8, 16);           // the directory
    put_le32(file, 16, 1);           // one entry:
    put_le32(file, 24, 0x0110);      //   the metadata block
    put_le32(file, 36, 64);          //   at 64
    file.replace(64, 2, "II");       // the metadata block: its byte order,
    put_le32(file, 72, 16);          // its directory at 64 + 16,
    put_le32(file, 80, 0xffffffff);  // claiming 4 billion entries
    return file;
}

QByteArray cut_jpeg_ls(int side, qsizetype keep) {
    // Three samples per pixel, each set to column plus row plus the top three bits of a linear
    // congruential noise (0 to 7), wrapping at 256; e.g. the first sample of row 1, column 0 is 1
    // plus its noise.
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 3);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        pixels[i] = std::uint8_t((i / 3) % side + i / (3 * side) + (noise >> 29));
    }
    std::unique_ptr<charls_jpegls_encoder, EncoderDeleter> encoder(charls_jpegls_encoder_create());
    const charls_frame_info frame{std::uint32_t(side), std::uint32_t(side), 8, 3};
    std::size_t size = 0;
    std::vector<std::uint8_t> out;
    if (charls_jpegls_encoder_set_frame_info(encoder.get(), &frame) !=
            charls::jpegls_errc::success ||
        charls_jpegls_encoder_set_interleave_mode(encoder.get(), charls::interleave_mode::sample) !=
            charls::jpegls_errc::success ||
        charls_jpegls_encoder_get_estimated_destination_size(encoder.get(), &size) !=
            charls::jpegls_errc::success)
        return {};
    // Twice the estimate leaves room for the noisy pixels; size is then replaced by the bytes
    // actually written.
    out.resize(size * 2);
    if (charls_jpegls_encoder_set_destination_buffer(encoder.get(), out.data(), out.size()) !=
            charls::jpegls_errc::success ||
        charls_jpegls_encoder_encode_from_buffer(encoder.get(), pixels.data(), pixels.size(), 0) !=
            charls::jpegls_errc::success ||
        charls_jpegls_encoder_get_bytes_written(encoder.get(), &size) !=
            charls::jpegls_errc::success)
        return {};
    // A keep beyond the encoded length returns the whole stream, and a keep of 0 returns an empty
    // array.
    return QByteArray(reinterpret_cast<const char*>(out.data()),
                      qsizetype(std::min(size, std::size_t(keep))));
}

QByteArray svg_entity_bomb(int length, int uses) {
    QByteArray body;
    // Full expansion yields length times uses characters, e.g. 1000 x 1000 gives a million from a
    // few kilobytes.
    for (int i = 0; i < uses; ++i) body += "&a;";
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"" + QByteArray(length, 'x') +
           "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           "<text x=\"0\" y=\"50\">" +
           body + "</text></svg>\n";
}

QByteArray pdf_nested_forms(int depth) {
    // Objects are numbered by list position plus one: catalog 1, pages 2, page 3, its content 4,
    // then the form of level L as object 4 + L, so the page names the top form, 4 + depth.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /F " +
            QByteArray::number(4 + depth) + " 0 R >> >> /Contents 4 0 R >>",
    };
    const auto stream = [](const QByteArray& dictionary, const QByteArray& body) {
        return "<< " + dictionary + " /Length " + QByteArray::number(body.size()) +
               " >>\nstream\n" + body + "\nendstream";
    };
    objects << stream({}, "/F Do");
    // Each level above 1 draws the level below twice, so the top form fills the rectangle 2^(depth
    // - 1) times; depth 20 gives 524288 fills.
    for (int level = 1; level <= depth; ++level) {
        const QByteArray below = level == 1 ? QByteArray()
                                            : "/Resources << /XObject << /F " +
                                                  QByteArray::number(3 + level) + " 0 R >> >> ";
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + below,
                          level == 1 ? "0 0 200 200 re f" : "/F Do /F Do");
    }
    QByteArray file = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Each object's starting offset is kept for the cross-reference table, written as ten digits
    // after the free entry for object 0.
    for (int i = 0; i < objects.size(); ++i) {
        offsets << file.size();
        file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

}  // namespace orvane::testing
