#include "gallery/file_transfer.h"

#include <filesystem>

#include <QDir>
#include <QFileInfo>

#include "gallery/file_copy.h"
#include "library/path_forms.h"

namespace orvane::gallery {

namespace {

using library::native_path;

// The name split at its last dot: "IMG_1.CR2" → ("IMG_1", ".CR2").
std::pair<QString, QString> split_name(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1) return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

// Anything at the path, a broken link included. A path that cannot be looked at (a name too
// long, say) counts as free: the rename that follows never replaces, so it fails there instead.
bool present(const QString& path) {
    std::error_code error;
    const auto type = std::filesystem::symlink_status(native_path(path), error).type();
    return !error && type != std::filesystem::file_type::not_found;
}

// Numbers tried before the last one is taken as it is (and its rename fails, never replaces).
constexpr int LAST_NUMBER = 9999;

const QStringList XMP_SUFFIXES = {QStringLiteral(".xmp"), QStringLiteral(".XMP")};

// A photo of the same stem (other than `photo`) beside the sidecar, which then belongs to it too.
bool shared_sidecar(const QString& photo, const QString& stem_sidecar) {
    const QFileInfo info(photo);
    const QString stem = split_name(info.fileName()).first;
    const QDir dir = info.dir();
    const QString prefix = stem + QLatin1Char('.');
    const QStringList others = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& other : others)
        if (other.startsWith(prefix) && other != info.fileName() &&
            other != QFileInfo(stem_sidecar).fileName() &&
            !other.endsWith(QStringLiteral(".xmp"), Qt::CaseInsensitive))
            return true;
    return false;
}

std::error_code move_file(const QString& from, const QString& to) {
    std::error_code error = rename_no_replace(from, to);
    if (error != std::errc::cross_device_link) return error;
    error = copy_verified(from, to);
    if (error) return error;
    std::filesystem::remove(native_path(from), error);
    if (error) {
        // The original cannot go: the copy goes again, so the photo stays in one place.
        std::error_code ignored;
        std::filesystem::remove(native_path(to), ignored);
    }
    return error;
}

}  // namespace

QString free_name(const QString& name, const std::function<bool(const QString&)>& taken) {
    if (!taken(name)) return name;
    const auto [stem, ext] = split_name(name);
    QString candidate;
    for (int n = 2; n <= LAST_NUMBER; ++n) {
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (!taken(candidate)) break;
    }
    return candidate;
}

QStringList sidecars_of(const QString& photo) {
    const QFileInfo info(photo);
    const QString stem = split_name(info.fileName()).first;
    QStringList found;
    for (const QString& base : {info.filePath(), info.dir().filePath(stem)}) {
        if (base == info.filePath() && stem == info.fileName()) continue;  // no extension
        for (const QString& suffix : XMP_SUFFIXES) {
            const QString sidecar = base + suffix;
            if (QFileInfo(sidecar).isFile() && !found.contains(sidecar)) found << sidecar;
        }
    }
    return found;
}

Transfer transfer(const QString& source, const QString& folder, TransferMode mode) {
    Transfer result;
    result.source = source;
    const QFileInfo info(source);
    if (!info.isFile()) {
        result.error = QStringLiteral("o arquivo não existe mais");
        return result;
    }
    const QFileInfo target_folder(folder);
    if (!target_folder.isDir()) {
        result.error = target_folder.exists() ? QStringLiteral("o destino não é uma pasta")
                                              : QStringLiteral("a pasta de destino não existe");
        return result;
    }
    const QDir dir(folder);
    if (mode == TransferMode::Move &&
        library::canonical(info.absolutePath()) == library::canonical(dir.absolutePath())) {
        result.unchanged = true;
        return result;
    }

    const QStringList sidecars = sidecars_of(source);
    // A name is free when neither the photo nor a sidecar of that name is there, so that no
    // sidecar left by another photo ever applies to this one.
    const QString name = free_name(info.fileName(), [&dir](const QString& candidate) {
        const QString stem = split_name(candidate).first;
        if (present(dir.filePath(candidate))) return true;
        for (const QString& suffix : XMP_SUFFIXES)
            if (present(dir.filePath(candidate + suffix)) ||
                (stem != candidate && present(dir.filePath(stem + suffix))))
                return true;
        return false;
    });
    const QString destination = dir.filePath(name);
    const std::error_code error = mode == TransferMode::Move ? move_file(source, destination)
                                                             : copy_verified(source, destination);
    if (error) {
        result.error = reason_text(error);
        return result;
    }
    result.destination = destination;

    const QString old_name = info.fileName();
    const QString new_stem = split_name(name).first;
    for (const QString& sidecar : sidecars) {
        const QString sidecar_name = QFileInfo(sidecar).fileName();
        // NAME.EXT.xmp follows the photo's whole name, NAME.xmp its stem.
        const QString new_sidecar =
            sidecar_name.startsWith(old_name + QLatin1Char('.'))
                ? dir.filePath(name + sidecar_name.mid(old_name.size()))
                : dir.filePath(new_stem + sidecar_name.mid(split_name(old_name).first.size()));
        const bool keep_original = mode == TransferMode::Copy || shared_sidecar(source, sidecar);
        const std::error_code sidecar_error =
            keep_original ? copy_verified(sidecar, new_sidecar) : move_file(sidecar, new_sidecar);
        if (sidecar_error)
            result.sidecar_errors << sidecar_name + QStringLiteral(": ") +
                                         reason_text(sidecar_error);
        else
            result.sidecars.append({sidecar, new_sidecar});
    }
    return result;
}

}  // namespace orvane::gallery
