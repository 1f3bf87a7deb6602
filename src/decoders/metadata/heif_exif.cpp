/*
 * Pulls the raw EXIF block of a HEIF container's primary image through libheif, for files in which
 * Exiv2 finds none. A cheap look at the first twelve bytes turns away anything that is not an ISO
 * media file before libheif parses it. The context and the image handle are held by unique_ptrs
 * with custom deleters, so every early return frees them. Each listed "Exif" metadata block is
 * tried in turn. The first one that reads and whose leading offset fits is returned from its TIFF
 * header on.
 */
#include "decoders/metadata/heif_exif.h"

#include <memory>
#include <vector>

#include <libheif/heif.h>

#include <QFile>

namespace orvane::decoders {
namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// An ISO media file starts with its "ftyp" box; anything else is left to Exiv2 alone.
bool starts_with_file_type_box(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    // The box's size fills the first four bytes, so its type name sits at bytes 4 to 7.
    return head.size() == 12 && head.mid(4, 4) == "ftyp";
}

quint32 big_endian_u32(const QByteArray& data) {
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<quint8>(data[i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

}  // namespace

std::optional<QByteArray> heif_exif_block(const QString& path) {
    if (!starts_with_file_type_box(path)) return std::nullopt;
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), name.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw_handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw_handle).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
    const int blocks = heif_image_handle_get_number_of_metadata_blocks(handle.get(), "Exif");
    if (blocks <= 0) return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<size_t>(blocks));
    const int listed =
        heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", ids.data(), blocks);
    // listed can be smaller than blocks; only that many ids are filled in.
    for (int i = 0; i < listed; ++i) {
        const size_t size = heif_image_handle_get_metadata_size(handle.get(), ids[i]);
        // Blocks under four bytes lack the offset field, and blocks over 64 MiB are skipped
        // without being allocated.
        if (size < 4 || size > (64u << 20)) continue;
        QByteArray block(static_cast<qsizetype>(size), '\0');
        if (heif_image_handle_get_metadata(handle.get(), ids[i], block.data()).code !=
            heif_error_Ok)
            continue;
        // The block opens with the distance from its fifth byte to the TIFF header (usually the
        // six bytes of "Exif\0\0").
        const quint32 offset = big_endian_u32(block);
        // The size is at least 4 here, so the subtraction cannot wrap. With a 100-byte block, an
        // offset of 6 returns bytes 10 to 99, and offsets up to 96 pass.
        if (offset > static_cast<quint32>(block.size()) - 4) continue;
        return block.mid(4 + static_cast<qsizetype>(offset));
    }
    return std::nullopt;
}

}  // namespace orvane::decoders
