/*
 * Rewrites the fraction values of a few rational tags in a written TIFF so that they equal the
 * values in a source TIFF's bytes. FirstDirectory parses a classic TIFF's header and first
 * directory into a map keyed by tag, reading numbers in the byte order the header states.
 * copy_tiff_rationals parses both files and, for each carried tag, overwrites the written file's
 * values at their stored offset, encoded in that file's own byte order. Only values are replaced,
 * so the directory's layout and offsets stay as they were.
 */
#include "writers/tiff_rationals.h"

#include <QFile>

#include <map>
#include <optional>
#include <vector>

namespace orvane::viewer {

namespace {

// TIFF field type code for RATIONAL: each value is two 32-bit unsigned numbers, numerator then
// denominator.
constexpr quint16 RATIONAL = 5;

// The tags whose fractions are carried: positions, white point, primaries, YCbCr coefficients
// and reference black and white.
constexpr quint16 CARRIED[] = {286, 287, 318, 319, 529, 532};

// One directory entry without its tag, since the map key holds the tag.
struct Entry {
    quint16 type = 0;
    quint32 count = 0;
    quint32 offset = 0;  // of the values (rationals never fit in the entry)
};

// A classic TIFF's first directory, read from its bytes.
class FirstDirectory {
  public:
    // The 8-byte header holds a byte order mark, then the first directory's offset at byte 4. The
    // directory is a 2-byte entry count followed by 12-byte entries (tag, type, count, value or
    // offset). Nothing is returned for a short buffer, any other mark, or a directory that runs
    // past the end.
    static std::optional<FirstDirectory> read(const QByteArray& bytes) {
        FirstDirectory dir(bytes);
        if (bytes.size() < 8) return std::nullopt;
        if (bytes.startsWith("II*\0"))
            dir.little_ = true;
        else if (!bytes.startsWith(QByteArray("MM\0*", 4)))
            return std::nullopt;
        const quint32 at = dir.u32(4);
        // Sums are taken in quint64 so that a large offset cannot wrap around before the
        // comparison.
        if (quint64(at) + 2 > quint64(bytes.size())) return std::nullopt;
        const quint16 count = dir.u16(at);
        // Example: 10 entries at offset 8 need the bytes up to 8 + 2 + 120 = 130.
        if (quint64(at) + 2 + 12ull * count > quint64(bytes.size())) return std::nullopt;
        for (quint16 i = 0; i < count; ++i) {
            const quint32 e = at + 2 + 12u * i;
            // When a tag appears twice, the entry read last replaces the earlier one in the map.
            dir.entries_[dir.u16(e)] = Entry{dir.u16(e + 2), dir.u32(e + 4), dir.u32(e + 8)};
        }
        return dir;
    }

    // The numerators and denominators of a rational tag, in order; nothing when absent.
    std::optional<std::vector<quint32>> rationals(quint16 tag) const {
        const auto found = entries_.find(tag);
        if (found == entries_.end() || found->second.type != RATIONAL) return std::nullopt;
        const Entry& e = found->second;
        // Each rational takes 8 bytes, so count values need 8 * count bytes from the offset.
        if (quint64(e.offset) + 8ull * e.count > quint64(bytes_.size())) return std::nullopt;
        std::vector<quint32> out;
        // Yields 2 * count numbers, numerator and denominator alternating.
        for (quint32 i = 0; i < 2 * e.count; ++i) out.push_back(u32(e.offset + 4 * i));
        return out;
    }

    std::optional<Entry> entry(quint16 tag) const {
        const auto found = entries_.find(tag);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }

    // A number as this file stores it.
    QByteArray encoded(quint32 v) const {
        QByteArray out(4, '\0');
        // Example: 1 becomes the bytes 01 00 00 00 in a little-endian file and 00 00 00 01 in a
        // big-endian one.
        for (int i = 0; i < 4; ++i) out[little_ ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return out;
    }

  private:
    explicit FirstDirectory(const QByteArray& bytes) : bytes_(bytes) {}

    quint32 byte(quint32 at) const { return quint32(uchar(bytes_.at(at))); }
    quint16 u16(quint32 at) const {
        return quint16(little_ ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1));
    }
    quint32 u32(quint32 at) const {
        return little_ ? byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24
                       : byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    }

    // A copy of the file's bytes, which rationals() reads the values from later.
    QByteArray bytes_;
    // Set by read() before any number is decoded; false means the big-endian "MM" order.
    bool little_ = false;
    std::map<quint16, Entry> entries_;
};

}  // namespace

bool copy_tiff_rationals(const QByteArray& source, const QString& path) {
    const auto from = FirstDirectory::read(source);
    // A source that is no classic TIFF leaves the file untouched and counts as success, as does a
    // written file that is none.
    if (!from) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    // The whole file is read once; the writes then go into the same open file by seeking.
    const auto to = FirstDirectory::read(file.readAll());
    if (!to) return true;
    for (const quint16 tag : CARRIED) {
        const auto values = from->rationals(tag);
        const auto entry = to->entry(tag);
        // A tag is skipped unless both files hold it as a rational with the same number of values
        // and the target's value area lies inside the file. The write therefore never changes the
        // file's size or structure.
        if (!values || !entry || entry->type != RATIONAL || 2 * entry->count != values->size() ||
            quint64(entry->offset) + 8ull * entry->count > quint64(file.size()))
            continue;
        QByteArray data;
        for (const quint32 v : *values) data.append(to->encoded(v));
        // A failed seek or a short write returns false at once, even when earlier tags were
        // already written.
        if (!file.seek(entry->offset) || file.write(data) != data.size()) return false;
    }
    // The result of the flush decides the return value.
    return file.flush();
}

}  // namespace orvane::viewer
