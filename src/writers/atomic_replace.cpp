/*
 * Saves files so that a failure or crash never leaves a half-written target. replace_atomically
 * makes an exclusive temporary file beside the target and lets the caller's write fill it by path;
 * write_file is one such writer. It then rejects an empty result, forces the data to disk and
 * renames it over the target. Any exception from these steps removes the temporary file and is
 * rethrown unchanged. POSIX builds use raw descriptors with errno texts; Windows builds use QFile
 * and Win32 calls.
 */
#include "writers/atomic_replace.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvane::viewer {

namespace {

// Must run right after the failing call, before anything else can overwrite errno.
QString system_error() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Pushes the file's contents to the disk, so that the rename never exposes an empty file after
// a crash of the system.
void flush_to_disk(const QString& path) {
#ifdef _WIN32
    QFile file(path);
    // FlushFileBuffers needs a handle with write access, hence ReadWrite instead of ReadOnly.
    if (!file.open(QIODevice::ReadWrite)) throw SaveError(file.errorString());
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))))
        throw SaveError(QStringLiteral("falha ao gravar no disco"));
#else
    // fsync works on a read-only descriptor; the data were written through another one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SaveError(system_error());
    const bool ok = ::fsync(fd) == 0;
    // The message is taken before close, which may change errno.
    const QString error = ok ? QString() : system_error();
    ::close(fd);
    if (!ok) throw SaveError(error);
#endif
}

void rename_over(const QString& from, const QString& to) {
#ifdef _WIN32
    // REPLACE_EXISTING overwrites the target; WRITE_THROUGH makes the call return only once the
    // move is on disk.
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw SaveError(QStringLiteral("não foi possível substituir o arquivo"));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw SaveError(system_error());
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored, because the rename has already
    // succeeded.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

}  // namespace

void write_file(const QString& path, const QByteArray& bytes) {
#ifdef _WIN32
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw SaveError(file.errorString());
#else
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw SaveError(system_error());
    qsizetype done = 0;
    QString error;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A short write without an error code is a full disk, as the next write would say.
            error = n < 0 ? system_error() : QString::fromLocal8Bit(std::strerror(ENOSPC));
            break;
        }
        done += n;
    }
    // A close failure is reported only when no earlier error was recorded, so the first cause
    // wins.
    if (::close(fd) != 0 && error.isEmpty()) error = system_error();
    if (!error.isEmpty()) throw SaveError(error);
#endif
}

void replace_atomically(const QString& target, const std::function<void(const QString&)>& write) {
    const QFileInfo info(target);
    QString temp;
    {
        // QTemporaryFile replaces the XXXXXX with unique characters; the leading dot hides the
        // file on Unix listings.
        QTemporaryFile file(
            QDir(info.absolutePath()).filePath(QStringLiteral(".orvanephotos-XXXXXX.tmp")));
        // Created with O_EXCL and owner-only rights; kept after the handle closes.
        if (!file.open()) throw SaveError(file.errorString());
        // Without this the destructor would delete the file; removal on failure is done in the
        // catch below.
        file.setAutoRemove(false);
        temp = file.fileName();
        // Closed so that write can open the file by its path.
        file.close();
    }
    try {
        write(temp);
        // A writer that produced nothing would otherwise wipe the target's contents.
        if (QFileInfo(temp).size() == 0)
            throw SaveError(QStringLiteral("o arquivo gravado ficou vazio"));
        flush_to_disk(temp);
        rename_over(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

}  // namespace orvane::viewer
