/*
 * Moves files to the trash. On Windows the work goes to QFile::moveToTrash; elsewhere the code
 * keeps the shared desktop trash layout, with a "files" folder for the entries and an "info"
 * folder for one ".trashinfo" record per entry. move_to_trash compares the device of the file with
 * that of the home trash and picks either the home trash or the trash at the top folder of the
 * file's own disk. It then prepares both subfolders and claims a free name by creating the info
 * record exclusively. Only after that does it rename the file into "files", and it removes the
 * record again if the rename fails.
 */
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/platform_flags.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace orvane::platform {

// The path goes in as local 8-bit bytes, percent-encoded except for slashes, so "/home/u/b c.jpg"
// is written as "Path=/home/u/b%20c.jpg". The time is local time with no zone and no fraction.
QByteArray trash_info_text(const QString& original, const QDateTime& deleted) {
    return QByteArrayLiteral("[Trash Info]\nPath=") +
           QFile::encodeName(original).toPercentEncoding("/") +
           QByteArrayLiteral("\nDeletionDate=") +
           deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           QByteArrayLiteral("\n");
}

// With XDG_DATA_HOME unset and HOME=/home/u, the result is "/home/u/.local/share/Trash".
QString home_trash_folder() {
    // Relative values are ignored, as the base directory rules ask.
    QString data_home = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or empty variable is not absolute, so it also falls back to HOME.
    if (!QDir::isAbsolutePath(data_home)) {
        const QString home = qEnvironmentVariable("HOME");
        // Without an absolute HOME there is no trash, and the caller reports the empty result as
        // an error.
        if (!QDir::isAbsolutePath(home)) return {};
        data_home = QDir(home).filePath(QStringLiteral(".local/share"));
    }
    return QDir::cleanPath(QDir(data_home).filePath(QStringLiteral("Trash")));
}

#ifdef _WIN32

// After a successful move, QFile's file name holds the entry's new path inside the trash, and that
// path is what gets returned.
Trashed move_to_trash(const QString& path) {
    QFile file(path);
    if (!file.moveToTrash()) return {false, {}, file.errorString()};
    return {true, file.fileName(), {}};
}

#else

namespace {

// The default argument reads errno at the moment of the call, so callers that do more system calls
// first must save the code and pass it in.
QString system_error(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// With follow false, lstat examines a symbolic link itself instead of the file it points to.
bool stat_of(const QString& path, struct stat& out, bool follow = true) {
    const QByteArray name = QFile::encodeName(path);
    return (follow ? ::stat(name.constData(), &out) : ::lstat(name.constData(), &out)) == 0;
}

// A folder of ours for the trash: made owner-only when missing; an existing one must be a real
// folder (not a link) owned by us.
bool own_folder(const QString& path) {
    // mkdir failing with EEXIST is fine here, because the lstat check below decides whether the
    // existing entry can be used. The 0700 mode is still reduced by the umask.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return stat_of(path, info, false) && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The top folder of the disk holding `folder`: the last parent on the same device.
QString top_folder(const QString& folder, dev_t device) {
    // Walks upward until the parent is on another device, cannot be examined, or is the folder
    // itself (the root). With a disk mounted at /media/usb, starting from /media/usb/a gives
    // /media/usb.
    QString top = folder;
    for (;;) {
        const QString parent = QFileInfo(top).path();
        struct stat info {};
        if (parent == top || !stat_of(parent, info) || info.st_dev != device) return top;
        top = parent;
    }
}

// The trash of a disk other than the home's: "$top/.Trash/$uid" when the administrator made a
// sticky ".Trash" that is no link, else "$top/.Trash-$uid".
QString disk_trash(const QString& top) {
    const QString uid = QString::number(::getuid());
    const QString shared = QDir(top).filePath(QStringLiteral(".Trash"));
    struct stat info {};
    // The shared folder must be a real directory (lstat, so not a link) with the sticky bit set,
    // and the per-user subfolder must be made or found owned by us. Otherwise the private
    // ".Trash-uid" form is tried.
    if (stat_of(shared, info, false) && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) &&
        own_folder(QDir(shared).filePath(uid)))
        return QDir(shared).filePath(uid);
    const QString own = QDir(top).filePath(QStringLiteral(".Trash-") + uid);
    return own_folder(own) ? own : QString();
}

// Writes the info file under the first free name ("foto.jpg", "foto 2.jpg", ...), created
// exclusively so that two moves never claim the same name; returns the name, or empty.
QString claim_name(const QString& trash, const QString& name, const QByteArray& info,
                   QString& error) {
    // A dot at position 0 does not count, so ".bashrc" keeps its whole name as the stem.
    // "a.tar.gz" splits into "a.tar" and ".gz", and the second try is "a.tar 2.gz".
    const auto [stem, extension] = [&name] {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 ? std::pair(name.left(dot), name.mid(dot)) : std::pair(name, QString());
    }();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            n == 1 ? name : stem + QLatin1Char(' ') + QString::number(n) + extension;
        const QString info_path = QDir(trash).filePath(QStringLiteral("info/") + candidate +
                                                       QStringLiteral(".trashinfo"));
        // A name is also skipped when "files" holds a dangling link under it: exists() is false
        // for such a link, but isSymLink() is true.
        if (QFileInfo(QDir(trash).filePath(QStringLiteral("files/") + candidate)).exists() ||
            QFileInfo(QDir(trash).filePath(QStringLiteral("files/") + candidate)).isSymLink())
            continue;
        // O_EXCL makes creating the record the atomic claim on the name. EEXIST means another move
        // holds it, so the next number is tried.
        const int fd = ::open(QFile::encodeName(info_path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = system_error();
            return {};
        }
        // A short write counts as a failure. errno is saved before close so the reported reason is
        // the write's own.
        const bool written = ::write(fd, info.constData(), static_cast<size_t>(info.size())) ==
                             static_cast<ssize_t>(info.size());
        const int code = errno;
        ::close(fd);
        if (written) return candidate;
        ::unlink(QFile::encodeName(info_path).constData());
        error = system_error(code);
        return {};
    }
    error = QStringLiteral("nomes esgotados na lixeira");
    return {};
}

}  // namespace

// lstat is used on the source, so a symbolic link is trashed as the link itself.
Trashed move_to_trash(const QString& path) {
    const QFileInfo file(path);
    const QString original = QDir::cleanPath(file.absoluteFilePath());
    struct stat source {};
    if (!stat_of(original, source, false)) return {false, {}, system_error()};

    const QString home = home_trash_folder();
    if (home.isEmpty())
        return {false, {}, QStringLiteral("pasta de dados do usuário desconhecida")};
    // The parents of the home trash are made first, because own_folder creates only the last
    // level.
    if (!QDir().mkpath(QFileInfo(home).path()) || !own_folder(home))
        return {false, {}, QStringLiteral("não foi possível criar a lixeira em ") + home};
    struct stat home_info {};
    if (!stat_of(home, home_info)) return {false, {}, system_error()};

    QString trash = home;
    QString recorded = original;
    // rename cannot cross devices, so a file on another disk goes to that disk's trash.
    if (home_info.st_dev != source.st_dev) {
        const QString top = top_folder(QFileInfo(original).path(), source.st_dev);
        trash = disk_trash(top);
        if (trash.isEmpty())
            return {false, {}, QStringLiteral("não há lixeira no disco de ") + original};
        // For example, top /media/usb and original /media/usb/a/b.jpg record "a/b.jpg".
        recorded = QDir(top).relativeFilePath(original);
    }
    for (const char* part : {"files", "info"})
        if (!own_folder(QDir(trash).filePath(QString::fromLatin1(part))))
            return {false, {}, QStringLiteral("não foi possível preparar a lixeira em ") + trash};

    QString error;
    // The record is written before the file moves, so a trash entry never appears without its
    // info.
    const QString name = claim_name(trash, file.fileName(),
                                    trash_info_text(recorded, QDateTime::currentDateTime()), error);
    if (name.isEmpty()) return {false, {}, error};
    const QString target = QDir(trash).filePath(QStringLiteral("files/") + name);
    // If the rename fails, errno is saved before the cleanup and the claimed record is deleted.
    if (::rename(QFile::encodeName(original).constData(), QFile::encodeName(target).constData()) !=
        0) {
        const int code = errno;
        QFile::remove(
            QDir(trash).filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
        return {false, {}, system_error(code)};
    }
    return {true, target, {}};
}

#endif

}  // namespace orvane::platform
