/*
 * Checks and opens paths as regular files only, so that a named pipe, socket or device is refused
 * rather than waited on. On Windows both functions rely on QFileInfo. Elsewhere they use stat and
 * a non-blocking open followed by fstat.
 */
#include "base/regular_file.h"

#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane::app {

bool is_regular_file(const QString& path) {
#ifdef _WIN32
    return QFileInfo(path).isFile();
#else
    struct stat info {};
    // stat follows symbolic links, so a link is judged by what it points to.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

bool open_regular_file(const QString& path, QFile& file, QIODevice::OpenMode mode) {
#ifdef _WIN32
    // Unlike the POSIX branch, this check and the open are two separate lookups of the path.
    if (!QFileInfo(path).isFile()) return false;
    file.setFileName(path);
    return file.open(mode);
#else
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of hanging.
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Reads of a regular file never wait anyway; the flag only mattered for the open itself.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    // With AutoCloseHandle, QFile owns the descriptor once the open succeeds. When the open fails,
    // the descriptor is still ours to close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#endif
}

}  // namespace orvane::app
