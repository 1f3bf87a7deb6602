// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include <algorithm>
#include <memory>

#include <zip.h>
#include <QFile>

#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

namespace {

// The flattened image of a Krita or OpenRaster document, in order of preference.
constexpr const char* MERGED_MEMBERS[] = {"mergedimage.png", "Thumbnails/thumbnail.png",
                                          "preview.png"};
// The largest member read; a PNG of the largest displayable image is far smaller.
constexpr zip_uint64_t MAX_MEMBER_BYTES = zip_uint64_t(1) << 30;
constexpr zip_uint64_t READ_CHUNK = zip_uint64_t(1) << 20;

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct MemberCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString zip_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Reads a member in chunks, growing the buffer with what really arrives, so that a central
// directory that lies about a size cannot make us allocate it up front.
QByteArray read_member(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw LoadError(QString::fromUtf8(zip_strerror(archive)));
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > MAX_MEMBER_BYTES)
        throw LoadError(QStringLiteral("imagem mesclada grande demais"));
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) throw LoadError(QString::fromUtf8(zip_strerror(archive)));
    QByteArray bytes;
    // Deflate expands at most about 1032 times; never trust the stated size beyond that.
    if ((stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE))
        bytes.reserve(qsizetype(std::min(stat.size, stat.comp_size * 1032 + READ_CHUNK)));
    while (true) {
        const zip_uint64_t have = zip_uint64_t(bytes.size());
        if (have >= MAX_MEMBER_BYTES)
            throw LoadError(QStringLiteral("imagem mesclada grande demais"));
        if (have + READ_CHUNK > zip_uint64_t(bytes.capacity()))
            bytes.reserve(qsizetype(std::max(have * 2, have + READ_CHUNK)));
        bytes.resize(qsizetype(have + READ_CHUNK));
        const zip_int64_t n = zip_fread(member.get(), bytes.data() + have, READ_CHUNK);
        if (n < 0) throw LoadError(QString::fromUtf8(zip_file_strerror(member.get())));
        bytes.resize(qsizetype(have + zip_uint64_t(n)));
        if (n == 0) break;
    }
    return bytes;
}

}  // namespace

void load_zipped(Decoded& record, const DecodeOptions& options) {
    int code = 0;
    const QByteArray path = QFile::encodeName(record.path);
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.constData(), ZIP_RDONLY, &code));
    if (!archive) throw LoadError(zip_text(code));

    std::shared_ptr<const QByteArray> bytes;
    for (const char* name : MERGED_MEMBERS) {
        const zip_int64_t index = zip_name_locate(archive.get(), name, 0);
        if (index >= 0) {
            bytes =
                std::make_shared<const QByteArray>(read_member(archive.get(), zip_uint64_t(index)));
            break;
        }
    }
    archive.reset();
    if (!bytes) throw LoadError(QStringLiteral("arquivo sem imagem mesclada"));

    load_raster_bytes(record, options, bytes);
    record.format_name = ext_of(record.path) == QLatin1String("kra")
                             ? QStringLiteral("Krita (KRA)")
                             : QStringLiteral("OpenRaster (ORA)");
}

}  // namespace orvane::decoders
