#include "writers/tag_writer.h"

#include <cerrno>
#include <cstring>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <QFile>
#include <QFileInfo>

#include "base/regular_file.h"
#include "decoders/format_registry.h"
#include "decoders/metadata/exif_reader.h"
#include "writers/atomic_replace.h"
#include "writers/in_place_file.h"
#include "writers/keyword_edit.h"
#include "writers/photo_tag_fields.h"
#include "writers/xmp_sidecar.h"

namespace orvane::viewer {

using decoders::KeywordChange;
using decoders::StoredTags;
using decoders::TagEdit;
using decoders::TagWriteResult;

namespace {

QString changed_text() {
    return QStringLiteral("o arquivo mudou no disco depois de aberto. Abra-o de novo.");
}

// Content whose XMP the metadata library writes back without harm. It cannot write HEIF/AVIF
// (the ISO media files) at all.
bool writes_into_file(int type) {
    return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::png ||
           type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::webp;
}

const Exiv2::byte* bytes_of(const QByteArray& data) {
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

// The system's reasons for a failed write, told as the interface tells them.
QString user_text(const QString& reason) {
    const auto is = [&](int code) { return reason == QString::fromLocal8Bit(std::strerror(code)); };
    if (is(ENOSPC) || is(EDQUOT)) return QStringLiteral("não há espaço livre no disco");
    if (is(EROFS)) return QStringLiteral("o disco só permite leitura");
    if (is(EACCES) || is(EPERM)) return QStringLiteral("sem permissão para gravar nesta pasta");
    return reason;
}

void check_writable(const QString& file, const QString& read_only_text) {
    const QFileInfo info(file);
    if (!QFileInfo(info.absolutePath()).isWritable())
        throw SaveError(QStringLiteral("sem permissão para gravar nesta pasta"));
    // A file without the owner's write right is read-only to us even where the system would let
    // us replace it (its folder is writable, or we are the administrator).
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFile::WriteOwner)))
        throw SaveError(read_only_text);
}

// The XMP of a sidecar; nothing read from a file that is empty or absent. A sidecar that cannot
// be parsed is refused, so that a write never replaces what another program keeps in it.
Exiv2::XmpData read_sidecar(const QString& sidecar) {
    Exiv2::XmpData xmp;
    if (sidecar.isEmpty() || !QFileInfo::exists(sidecar)) return xmp;
    const QByteArray bytes = read_file(sidecar);
    if (bytes.trimmed().isEmpty()) return xmp;
    bool ok = false;
    try {
        ok = Exiv2::XmpParser::decode(xmp, bytes.toStdString()) == 0;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) throw SaveError(QStringLiteral("o arquivo .xmp ao lado está danificado"));
    return xmp;
}

QByteArray sidecar_bytes(const Exiv2::XmpData& xmp) {
    std::string packet;
    if (Exiv2::XmpParser::encode(
            packet, xmp,
            Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0)
        throw SaveError(QStringLiteral("não foi possível compor o arquivo .xmp"));
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           QByteArray::fromStdString(packet);
}

// What one set of metadata says, each field only where it is there.
struct Held {
    std::optional<int> rating;
    std::optional<QStringList> keywords;
};

Held held_in(const PhotoTagFields& fields) {
    return {fields.rating(), fields.keywords()};
}

// The file's own metadata, read by path (for a file that is not written).
struct FileMetadata {
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    Exiv2::ExifData exif;
    Held held() { return held_in(PhotoTagFields(xmp, &iptc, &exif)); }
};

FileMetadata read_file_metadata(const QString& path) {
    FileMetadata out;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (image.get()) {
            image->readMetadata();
            out.xmp = image->xmpData();
            out.iptc = image->iptcData();
            out.exif = image->exifData();
        }
    } catch (const std::exception&) {
        // A file the library does not read holds nothing it could show.
    }
    return out;
}

// Replaces file with bytes, with the access rights it has (a new file: those of like_file);
// guard runs once the new contents are on disk, just before the rename, and throws to stop it.
void replace_with(const QString& file, const QByteArray& bytes, const QString& like_file,
                  const std::function<void()>& guard) {
    const QFile::Permissions rights =
        QFile::permissions(QFileInfo::exists(file) ? file : like_file);
    replace_atomically(file, [&](const QString& temp) {
        write_file(temp, bytes);
        QFile::setPermissions(
            temp, rights & ~(QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
        guard();
    });
}

class TagWrite {
  public:
    TagWrite(const QString& photo, const TagEdit& edit, app::FileStamp stamp)
        : photo_(photo), edit_(edit), stamp_(stamp) {}

    // The keywords after the edit, from those the photo shows now.
    QStringList keywords_from(const Held& file, const Held& side) const {
        return changed_keywords(side.keywords.value_or(file.keywords.value_or(QStringList())),
                                edit_.keyword_change, edit_.keywords);
    }
    bool changes_keywords() const { return edit_.keyword_change != KeywordChange::Keep; }

    void guard_photo() const {
        if (app::file_stamp(photo_) != stamp_) throw SaveError(changed_text());
    }

    QString into_file(const QString& existing_side) {
        check_writable(photo_, QStringLiteral("o arquivo é somente leitura"));
        const QByteArray bytes = read_file(photo_);
        guard_photo();
        auto image = Exiv2::ImageFactory::open(bytes_of(bytes), long(bytes.size()));
        if (!image.get()) throw SaveError(QStringLiteral("formato não suportado"));
        image->readMetadata();
        PhotoTagFields file(image->xmpData(), &image->iptcData(), &image->exifData());
        Exiv2::XmpData side_xmp = read_side(existing_side);
        PhotoTagFields side(side_xmp, nullptr, nullptr);
        const Held file_held = held_in(file), side_held = held_in(side);
        bool side_changed = false;
        if (edit_.rating) {
            file.set_rating(*edit_.rating, false);
            if (side_held.rating) {
                side.set_rating(*edit_.rating, false);
                side_changed = true;
            }
        }
        if (changes_keywords()) {
            const QStringList keywords = keywords_from(file_held, side_held);
            file.set_keywords(keywords, false);
            if (side_held.keywords) {
                side.set_keywords(keywords, false);
                side_changed = true;
            }
        }
        file.touch_metadata_date();
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        const QByteArray out(reinterpret_cast<const char*>(written.pData_),
                             qsizetype(written.size_));
        if (side_changed)
            check_writable(existing_side,
                           QStringLiteral("o arquivo .xmp ao lado é somente leitura"));
        replace_with(photo_, out, photo_, [this] { guard_photo(); });
        // The photo is ours now: the sidecar's guard compares with what was just written.
        if (const auto written = app::file_stamp(photo_)) stamp_ = *written;
        if (side_changed) write_sidecar(existing_side, side_xmp);
        return photo_;
    }

    QString into_sidecar(const QString& sidecar_name) {
        const QString sidecar =
            QFileInfo::exists(sidecar_name) ? real_file(sidecar_name) : sidecar_name;
        check_writable(sidecar, QStringLiteral("o arquivo .xmp ao lado é somente leitura"));
        Exiv2::XmpData side_xmp = read_side(sidecar);
        PhotoTagFields side(side_xmp, nullptr, nullptr);
        FileMetadata file = read_file_metadata(photo_);
        const Held file_held = file.held(), side_held = held_in(side);
        // Where the photo itself holds a value, the sidecar says "none" explicitly.
        if (edit_.rating) side.set_rating(*edit_.rating, file_held.rating.value_or(0) != 0);
        if (changes_keywords())
            side.set_keywords(keywords_from(file_held, side_held),
                              !file_held.keywords.value_or(QStringList()).isEmpty());
        side.touch_metadata_date();
        write_sidecar(sidecar, side_xmp);
        return sidecar;
    }

  private:
    Exiv2::XmpData read_side(const QString& sidecar) {
        side_stamp_ = app::file_stamp(sidecar);
        return read_sidecar(sidecar);
    }

    void write_sidecar(const QString& sidecar, const Exiv2::XmpData& xmp) {
        replace_with(sidecar, sidecar_bytes(xmp), photo_, [&] {
            if (app::file_stamp(sidecar) != side_stamp_)
                throw SaveError(QStringLiteral(
                    "o arquivo .xmp ao lado mudou durante a gravação. Tente de novo."));
            guard_photo();
        });
        side_stamp_ = app::file_stamp(sidecar);
    }

    QString photo_;
    const TagEdit& edit_;
    app::FileStamp stamp_;
    std::optional<app::FileStamp> side_stamp_;
};

}  // namespace

TagWriteResult write_tags(const QString& path, const TagEdit& edit) {
    TagWriteResult result;
    try {
        if (edit.rating &&
            (*edit.rating < decoders::REJECTED || *edit.rating > decoders::MAX_RATING))
            throw SaveError(QStringLiteral("classificação inválida"));
        if (!decoders::is_supported(path))
            throw SaveError(
                QStringLiteral("este formato não guarda classificação nem palavras-chave"));
        const QString photo = real_file(path);
        const std::optional<app::FileStamp> stamp = app::file_stamp(photo);
        if (!stamp || !app::is_regular_file(photo))
            throw SaveError(QStringLiteral("o arquivo não existe mais"));
        if (edit.read_stamp && *stamp != *edit.read_stamp) throw SaveError(changed_text());
        if (!edit.rating && edit.keyword_change == KeywordChange::Keep) {
            // Nothing asked: nothing is written.
            result.ok = true;
            result.stored = stored_tags(path);
            return result;
        }
        decoders::initialize_exiv2();
        const bool raw = decoders::RAW_EXTS.contains(decoders::ext_of(path));
        const int type = Exiv2::ImageFactory::getType(QFile::encodeName(photo).toStdString());
        TagWrite write(photo, edit, *stamp);
        if (!edit.to_sidecar && !raw && writes_into_file(type)) {
            // An existing sidecar that holds a changed field is kept in step with the file.
            const QString side = existing_sidecar(photo);
            result.written = write.into_file(side.isEmpty() ? side : real_file(side));
        } else {
            result.written = write.into_sidecar(sidecar_for(photo));
        }
        result.ok = true;
        result.stored = stored_tags(path);
    } catch (const SaveError& error) {
        result.error = user_text(error.text());
    } catch (const std::exception& error) {
        result.error = QStringLiteral("não foi possível gravar os metadados: ") +
                       QString::fromUtf8(error.what());
    }
    return result;
}

StoredTags stored_tags(const QString& path) {
    StoredTags out;
    decoders::initialize_exiv2();
    const QFileInfo info(path);
    const QString photo = info.isSymLink() ? info.canonicalFilePath() : path;
    if (photo.isEmpty() || !app::is_regular_file(photo)) return out;
    FileMetadata file = read_file_metadata(photo);
    const Held file_held = file.held();
    Held side_held;
    out.sidecar = existing_sidecar(photo);
    try {
        Exiv2::XmpData side_xmp = read_sidecar(out.sidecar);
        side_held = held_in(PhotoTagFields(side_xmp, nullptr, nullptr));
    } catch (const std::exception&) {
        // A damaged sidecar says nothing; the file's own fields stand.
    }
    out.rating = side_held.rating.value_or(file_held.rating.value_or(0));
    out.keywords = side_held.keywords.value_or(file_held.keywords.value_or(QStringList()));
    return out;
}

}  // namespace orvane::viewer
