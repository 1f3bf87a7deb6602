#include "decoders/metadata/jpeg_exif_head.h"

#include <QFile>

namespace orvane::decoders {
namespace {

constexpr int SOS = 0xda;
constexpr int EOI = 0xd9;
constexpr int APP1 = 0xe1;

// Frame headers: C0 to CF less DHT (C4), JPG (C8) and DAC (CC).
bool frame_header(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// The next marker's code: padding before it and repeated 0xFF bytes are skipped; -1 at the end.
int next_marker(QFile& file) {
    char c = 0;
    do {
        if (!file.getChar(&c)) return -1;
    } while (static_cast<uchar>(c) != 0xff);
    do {
        if (!file.getChar(&c)) return -1;
    } while (static_cast<uchar>(c) == 0xff);
    return static_cast<uchar>(c);
}

// A TIFF structure in memory (the EXIF block after "Exif\0\0"); every read is bounds-checked.
class Tiff {
  public:
    explicit Tiff(const QByteArray& data)
        : data_(reinterpret_cast<const uchar*>(data.constData())),
          size_(static_cast<quint32>(data.size())) {}

    // Reads the byte order and the magic number; false when this is not TIFF.
    bool header() {
        if (size_ < 8) return false;
        if (data_[0] == 'I' && data_[1] == 'I')
            big_ = false;
        else if (data_[0] == 'M' && data_[1] == 'M')
            big_ = true;
        else
            return false;
        return u16(2) == 42;
    }
    quint32 first_directory() const { return u32(4); }

    bool fits(quint32 at, quint32 length) const { return at <= size_ && length <= size_ - at; }
    quint16 u16(quint32 at) const {
        if (!fits(at, 2)) return 0;
        return big_ ? static_cast<quint16>(data_[at] << 8 | data_[at + 1])
                    : static_cast<quint16>(data_[at + 1] << 8 | data_[at]);
    }
    quint32 u32(quint32 at) const {
        if (!fits(at, 4)) return 0;
        return big_ ? static_cast<quint32>(u16(at)) << 16 | u16(at + 2)
                    : static_cast<quint32>(u16(at + 2)) << 16 | u16(at);
    }

    // One entry of a directory: its type, count and where its value or value offset lies.
    struct Entry {
        quint16 type = 0;
        quint32 count = 0;
        quint32 field = 0;  // offset of the four-byte value field
    };

    // The entry of `tag` in the directory at `offset`.
    std::optional<Entry> find(quint32 offset, quint16 tag) const {
        const quint16 entries = u16(offset);
        if (!fits(offset, 2 + 12u * entries)) return std::nullopt;
        for (quint32 i = 0; i < entries; ++i) {
            const quint32 at = offset + 2 + 12 * i;
            if (u16(at) == tag) return Entry{u16(at + 2), u32(at + 4), at + 8};
        }
        return std::nullopt;
    }
    // The offset of the directory after the one at `offset`, 0 when there is none.
    quint32 next_directory(quint32 offset) const {
        const quint16 entries = u16(offset);
        if (!fits(offset, 2 + 12u * entries + 4)) return 0;
        return u32(offset + 2 + 12 * entries);
    }
    // The first value of an unsigned SHORT or LONG entry that has one.
    std::optional<quint32> number(const Entry& entry) const {
        if (entry.count == 0) return std::nullopt;
        if (entry.type == 3) {
            if (entry.count <= 2) return u16(entry.field);
            if (fits(u32(entry.field), 2)) return u16(u32(entry.field));
        } else if (entry.type == 4) {
            if (entry.count == 1) return u32(entry.field);
            if (fits(u32(entry.field), 4)) return u32(u32(entry.field));
        }
        return std::nullopt;
    }

  private:
    const uchar* data_;
    quint32 size_;
    bool big_ = false;
};

constexpr quint16 ORIENTATION = 0x0112;
constexpr quint16 COMPRESSION = 0x0103;
constexpr quint16 THUMBNAIL_OFFSET = 0x0201;
constexpr quint16 THUMBNAIL_LENGTH = 0x0202;
constexpr quint32 JPEG_COMPRESSION = 6;

// Reads the orientation and the JPEG thumbnail from an EXIF block.
void read_block(const QByteArray& block, JpegExifHead& head) {
    Tiff tiff(block);
    if (!tiff.header()) return;
    const quint32 main = tiff.first_directory();
    if (const auto entry = tiff.find(main, ORIENTATION)) {
        if (const auto value = tiff.number(*entry)) head.orientation = static_cast<int>(*value);
    }
    const quint32 second = tiff.next_directory(main);
    if (second == 0 || second == main) return;
    // A thumbnail that says it is compressed otherwise (uncompressed TIFF strips) is not taken.
    if (const auto entry = tiff.find(second, COMPRESSION)) {
        const auto value = tiff.number(*entry);
        if (!value || *value != JPEG_COMPRESSION) return;
    }
    const auto offset_entry = tiff.find(second, THUMBNAIL_OFFSET);
    const auto length_entry = tiff.find(second, THUMBNAIL_LENGTH);
    if (!offset_entry || !length_entry || offset_entry->count != 1 || length_entry->count != 1)
        return;
    const auto offset = tiff.number(*offset_entry);
    const auto length = tiff.number(*length_entry);
    if (!offset || !length || *length == 0 || !tiff.fits(*offset, *length)) return;
    head.thumbnail = block.mid(static_cast<qsizetype>(*offset), static_cast<qsizetype>(*length));
}

}  // namespace

std::optional<JpegExifHead> read_jpeg_exif_head(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray start = file.read(2);
    if (start.size() != 2 || static_cast<uchar>(start[0]) != 0xff ||
        static_cast<uchar>(start[1]) != 0xd8)
        return std::nullopt;
    JpegExifHead head;
    bool exif_found = false;
    bool frame_found = false;
    for (int marker = next_marker(file);
         marker >= 0 && marker != SOS && marker != EOI && !(exif_found && frame_found);
         marker = next_marker(file)) {
        const QByteArray length_bytes = file.read(2);
        if (length_bytes.size() != 2) break;
        const int length =
            static_cast<uchar>(length_bytes[0]) << 8 | static_cast<uchar>(length_bytes[1]);
        if (length < 2) break;
        const qint64 next = file.pos() + length - 2;
        if (marker == APP1 && !exif_found) {
            const QByteArray signature = file.peek(6);
            if (signature == QByteArray("Exif\0\0", 6)) {
                exif_found = true;
                if (length < 8) break;
                file.skip(6);
                const QByteArray block = file.read(length - 8);
                // A block cut short by the end of the file is not read at all.
                if (block.size() != length - 8) return head;
                read_block(block, head);
            }
        } else if (frame_header(marker) && !frame_found) {
            const QByteArray frame = file.read(5);
            if (frame.size() != 5 || length < 8) return head;
            const int height = static_cast<uchar>(frame[1]) << 8 | static_cast<uchar>(frame[2]);
            const int width = static_cast<uchar>(frame[3]) << 8 | static_cast<uchar>(frame[4]);
            // A height of 0 is given later (DNL): the next frame header may say more.
            if (height > 0) {
                frame_found = true;
                head.picture = QSize(width, height);
            }
        }
        if (!file.seek(next)) break;
    }
    return head;
}

}  // namespace orvane::decoders
