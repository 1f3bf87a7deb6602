#include "decoders/codec/declared_data.h"

#include <algorithm>

#include <QRegularExpression>

namespace orvane::decoders {

namespace {

constexpr qsizetype FITS_CARD = 80;
constexpr qint64 FITS_BLOCK = 2880;

// A FITS file: 80-character cards up to END, padded to whole blocks, then |BITPIX| / 8 bytes per
// sample of NAXIS1 x NAXIS2 x ... samples.
bool fits_data_missing(const QByteArray& head, qint64 file_size) {
    long long bits = 0;
    long long axes = -1;
    double samples = 1;
    for (qsizetype pos = 0; pos + FITS_CARD <= head.size(); pos += FITS_CARD) {
        const QByteArray card = head.mid(pos, FITS_CARD);
        const QByteArray key = card.left(8).trimmed();
        const QByteArray value = card.mid(10).split('/').first().trimmed();
        if (key == "END") {
            if (axes <= 0 || bits == 0) return false;  // no image in the primary unit
            const qint64 header = (pos + FITS_CARD + FITS_BLOCK - 1) / FITS_BLOCK * FITS_BLOCK;
            return double(file_size) < double(header) + samples * double(std::abs(bits) / 8);
        }
        if (key == "BITPIX") bits = value.toLongLong();
        if (key == "NAXIS") axes = value.toLongLong();
        if (key.startsWith("NAXIS") && key.size() > 5) samples *= double(value.toLongLong());
    }
    return true;  // the header itself is cut
}

// An X bitmap: #define NAME_width / NAME_height, then ceil(width / 8) x height bytes in hex
// (bytes, or 16-bit words in the older X10 form).
bool xbm_data_missing(const QByteArray& head, qint64 file_size) {
    static const QRegularExpression width(QStringLiteral("#define\\s+\\S*width\\s+(\\d+)"));
    static const QRegularExpression height(QStringLiteral("#define\\s+\\S*height\\s+(\\d+)"));
    const QString text = QString::fromLatin1(head);
    const QRegularExpressionMatch w = width.match(text);
    const QRegularExpressionMatch h = height.match(text);
    if (!w.hasMatch() || !h.hasMatch()) return false;
    const double needed = double((w.captured(1).toLongLong() + 7) / 8) * h.captured(1).toDouble();
    if (head.size() < file_size) return false;  // only judged when the whole file is at hand
    const qsizetype start = head.indexOf('{');
    if (start < 0) return true;
    // X10 bitmaps hold their rows in 16-bit words.
    const double per_token = head.left(start).contains("short") ? 2 : 1;
    const QByteArray data = head.mid(start);
    return double(data.count("0x") + data.count("0X")) * per_token < needed;
}

// A JPEG cut at or just after its first scan header: every header, next to no coded data. Readers
// that tolerate a cut file would show the declared size as one flat grey picture.
bool jpeg_data_missing(const QByteArray& head, qint64 file_size) {
    // Each 8 x 8 block codes in two bits at the least; a tiny picture may hold only a few bytes.
    constexpr qint64 MIN_SCAN_BYTES = 64;
    qint64 blocks = 0;
    qsizetype pos = 2;
    while (pos + 4 <= head.size()) {
        if (quint8(head[pos]) != 0xFF) return false;
        const quint8 marker = quint8(head[pos + 1]);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD9) return true;  // an end before any scan
        const int length = (quint8(head[pos + 2]) << 8) | quint8(head[pos + 3]);
        if (length < 2) return false;
        const bool frame_header =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame_header && pos + 9 <= head.size()) {
            const qint64 height = (quint8(head[pos + 5]) << 8) | quint8(head[pos + 6]);
            const qint64 width = (quint8(head[pos + 7]) << 8) | quint8(head[pos + 8]);
            blocks = ((width + 7) / 8) * ((height + 7) / 8);
        }
        if (marker == 0xDA)
            return file_size - qint64(pos + 2 + length) < std::min(MIN_SCAN_BYTES, blocks / 4);
        pos += 2 + length;
    }
    // The headers run past the head (large metadata) or stop before any scan.
    return head.size() == file_size;
}

}  // namespace

bool declared_data_missing(const QByteArray& head, qint64 file_size) {
    if (head.startsWith("SIMPLE  =")) return fits_data_missing(head, file_size);
    if (head.startsWith("\xff\xd8\xff")) return jpeg_data_missing(head, file_size);
    if (head.startsWith("#define") && head.contains("_width"))
        return xbm_data_missing(head, file_size);
    return false;
}

}  // namespace orvane::decoders
