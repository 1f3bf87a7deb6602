/*
 * Reads a Microsoft Image Composer file as an OLE compound file held in memory, then hands its
 * embedded image to libvips. CompoundFile's constructor parses everything up front, in a fixed
 * order. First come the header fields, then the FAT, gathered from the header's sector list and
 * the DIFAT chain. Next it reads the directory through the FAT, and last the mini FAT and the root
 * entry's mini stream, which stream() needs for small streams. decode_mic then searches the parsed
 * directory for a storage named "*.ACI" and reads its "Image" stream.
 */
#include "decoders/codec/mic_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"

namespace orvane::decoders {

namespace {

const std::uint8_t OLE_SIGNATURE[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr std::uint32_t NO_STREAM = 0xFFFFFFFF;
constexpr std::size_t DIRECTORY_ENTRY = 128;
constexpr std::size_t HEADER_DIFAT = 109;
enum : std::uint8_t { TYPE_STORAGE = 1, TYPE_STREAM = 2, TYPE_ROOT = 5 };

// One parsed directory entry. left and right link siblings within one storage, child leads into a
// storage's own entries, and NO_STREAM means none. start is the first sector of the stream's chain
// and size its length in bytes.
struct DirEntry {
    QString name;
    std::uint8_t type = 0;
    std::uint32_t left = NO_STREAM, right = NO_STREAM, child = NO_STREAM;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

// A read-only view of an OLE compound file: sector chains, the directory and stream contents.
class CompoundFile {
  public:
    explicit CompoundFile(const QByteArray& bytes) : in_(bytes, "MIC") {
        if (bytes.size() < 512 || std::memcmp(bytes.constData(), OLE_SIGNATURE, 8) != 0)
            in_.fail("não é um arquivo OLE");
        in_.seek(0x1E);
        sector_shift_ = in_.u16le();
        mini_shift_ = in_.u16le();
        // Only 512-byte (shift 9) or 4096-byte (shift 12) sectors with 64-byte mini sectors are
        // accepted, which keeps every shift below small.
        if ((sector_shift_ != 9 && sector_shift_ != 12) || mini_shift_ != 6)
            in_.fail("cabeçalho OLE inválido");
        in_.seek(0x2C);
        const std::uint32_t fat_sectors = in_.u32le();
        const std::uint32_t first_dir = in_.u32le();
        in_.skip(4);  // transaction signature
        mini_cutoff_ = in_.u32le();
        const std::uint32_t first_minifat = in_.u32le();
        in_.skip(4);
        std::uint32_t difat_sector = in_.u32le();
        const std::uint32_t difat_count = in_.u32le();
        // A file cannot hold more FAT sectors than it has sectors: a 1 MiB file with 512-byte
        // sectors allows at most 2048. This bounds fat_list before anything is pushed.
        if (fat_sectors > max_sectors()) in_.fail("tabela FAT inválida");

        std::vector<std::uint32_t> fat_list;
        for (std::size_t i = 0; i < HEADER_DIFAT && fat_list.size() < fat_sectors; ++i)
            fat_list.push_back(in_.u32le());
        // Each DIFAT sector holds sector_size / 4 - 1 FAT sector numbers (127 for 512-byte
        // sectors) and, in its last slot, the next DIFAT sector. The loop ends once fat_sectors
        // numbers are known, so even a looping DIFAT chain stops.
        for (std::uint32_t d = 0; d < difat_count && fat_list.size() < fat_sectors; ++d) {
            ByteReader sector = sector_reader(difat_sector);
            const std::size_t per = sector_size() / 4 - 1;
            for (std::size_t i = 0; i < per && fat_list.size() < fat_sectors; ++i)
                fat_list.push_back(sector.u32le());
            difat_sector = sector.u32le();
        }
        for (std::uint32_t s : fat_list) {
            ByteReader sector = sector_reader(s);
            for (std::size_t i = 0; i < sector.size() / 4; ++i) fat_.push_back(sector.u32le());
        }
        const std::vector<std::uint8_t> directory = read_chain(first_dir, fat_, false);
        for (std::size_t at = 0; at + DIRECTORY_ENTRY <= directory.size(); at += DIRECTORY_ENTRY)
            entries_.push_back(parse_entry(directory.data() + at));
        if (entries_.empty() || entries_[0].type != TYPE_ROOT) in_.fail("diretório OLE inválido");
        // Without a mini FAT, minifat_ stays empty, and any small stream's chain looked up in it
        // is rejected as invalid.
        if (first_minifat != END_OF_CHAIN) {
            const std::vector<std::uint8_t> table = read_chain(first_minifat, fat_, false);
            for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
                minifat_.push_back(load_u32le(table.data() + i));
            mini_stream_ = read_chain(entries_[0].start, fat_, false);
        }
    }

    const std::vector<DirEntry>& entries() const { return entries_; }

    std::vector<std::uint8_t> stream(const DirEntry& entry) {
        // Streams below the cutoff (4096 unless the header says otherwise) live in 64-byte mini
        // sectors; larger ones live in regular sectors. Chains come in whole units, so a 100-byte
        // stream reads two mini sectors (128 bytes) and is cut back to 100. Getting fewer bytes
        // than the entry's size counts as truncation.
        std::vector<std::uint8_t> data = entry.size < mini_cutoff_
                                             ? read_chain(entry.start, minifat_, true)
                                             : read_chain(entry.start, fat_, false);
        if (data.size() < entry.size) in_.truncated();
        data.resize(std::size_t(entry.size));
        return data;
    }

    // The first stream called `name` in the subtree of a storage's children.
    const DirEntry* find_child(const DirEntry& storage, const QString& name) const {
        std::vector<std::uint32_t> pending{storage.child};
        std::set<std::uint32_t> seen;
        while (!pending.empty()) {
            const std::uint32_t id = pending.back();
            pending.pop_back();
            // Out-of-range ids, NO_STREAM among them, are skipped, and so are ids already visited,
            // so cyclic sibling links cannot loop. Only left and right are followed, never child,
            // so streams inside nested storages are not found.
            if (id >= entries_.size() || !seen.insert(id).second) continue;
            const DirEntry& e = entries_[id];
            if (e.type == TYPE_STREAM && e.name == name) return &e;
            pending.push_back(e.left);
            pending.push_back(e.right);
        }
        return nullptr;
    }

  private:
    std::size_t sector_size() const { return std::size_t(1) << sector_shift_; }
    std::size_t max_sectors() const { return in_.size() >> sector_shift_; }

    // One sector; the file's last sector may be cut short by writers that drop trailing padding.
    ByteReader sector_reader(std::uint32_t sector) {
        // Sector n starts after the header sector, at (n + 1) * sector size: sector 3 with
        // 512-byte sectors is at 2048. The product is taken in 64 bits so a huge sector number
        // cannot wrap.
        const std::uint64_t offset = (std::uint64_t(sector) + 1) << sector_shift_;
        if (offset >= in_.size()) in_.truncated();
        return ByteReader(in_.data() + offset,
                          std::min<std::size_t>(sector_size(), in_.size() - offset), "MIC");
    }

    // Follows a chain through the FAT (or the mini FAT inside the mini stream); a chain longer
    // than the table it runs in is a loop.
    std::vector<std::uint8_t> read_chain(std::uint32_t start,
                                         const std::vector<std::uint32_t>& table, bool mini) {
        std::vector<std::uint8_t> out;
        const std::size_t unit = mini ? (std::size_t(1) << mini_shift_) : sector_size();
        std::uint32_t at = start;
        for (std::size_t steps = 0; at != END_OF_CHAIN; ++steps) {
            // A chain with more steps than its table has entries can only be a loop. A link
            // outside the table is rejected the same way.
            if (steps > table.size() || at >= table.size()) in_.fail("cadeia de setores inválida");
            if (mini) {
                const std::size_t offset = std::size_t(at) * unit;
                // Written as unit > size - offset so that the bounds test itself cannot overflow.
                if (offset > mini_stream_.size() || unit > mini_stream_.size() - offset)
                    in_.truncated();
                out.insert(out.end(), mini_stream_.begin() + std::ptrdiff_t(offset),
                           mini_stream_.begin() + std::ptrdiff_t(offset + unit));
            } else {
                ByteReader sector = sector_reader(at);
                const std::uint8_t* p = sector.take(sector.size());
                out.insert(out.end(), p, p + sector.size());
            }
            at = table[at];
        }
        return out;
    }

    DirEntry parse_entry(const std::uint8_t* p) const {
        DirEntry e;
        const std::uint16_t name_bytes = std::uint16_t(p[64] | (p[65] << 8));
        // The length field counts bytes including the terminating null, so "Image" is stored as 12
        // bytes, giving 5 characters. A length outside 2..64 leaves the name empty.
        const int chars = name_bytes >= 2 && name_bytes <= 64 ? name_bytes / 2 - 1 : 0;
        for (int i = 0; i < chars; ++i)
            e.name.append(QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8))));
        e.type = p[66];
        e.left = load_u32le(p + 68);
        e.right = load_u32le(p + 72);
        e.child = load_u32le(p + 76);
        e.start = load_u32le(p + 116);
        e.size = load_u32le(p + 120);
        if (sector_shift_ == 12) e.size |= std::uint64_t(load_u32le(p + 124)) << 32;
        return e;
    }

    ByteReader in_;
    std::uint16_t sector_shift_ = 9, mini_shift_ = 6;
    std::uint32_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_, minifat_;
    std::vector<std::uint8_t> mini_stream_;
    std::vector<DirEntry> entries_;
};

}  // namespace

bool looks_like_mic(const QByteArray& head) {
    return head.size() >= 8 && std::memcmp(head.constData(), OLE_SIGNATURE, 8) == 0;
}

FrameSet decode_mic(const QByteArray& bytes) {
    CompoundFile file(bytes);
    for (const DirEntry& entry : file.entries()) {
        // Storages are visited in directory order, and the ".ACI" match is case-sensitive. A
        // storage without an Image stream is skipped. Only the first Image found is decoded,
        // though: a failure in reading or decoding it ends the search with an error.
        if (entry.type != TYPE_STORAGE || !entry.name.endsWith(QLatin1String(".ACI"))) continue;
        const DirEntry* image = file.find_child(entry, QStringLiteral("Image"));
        if (!image) continue;
        const std::vector<std::uint8_t> data = file.stream(*image);
        try {
            return frame_set_from_buffer(data.data(), data.size());
        } catch (const vips::VError& error) {
            throw LoadError(QStringLiteral("MIC: %1").arg(codec_error_text(error)));
        }
    }
    throw LoadError(QStringLiteral("MIC: nenhuma imagem"));
}

}  // namespace orvane::decoders
