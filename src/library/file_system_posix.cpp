/*
 * Reads file statuses and folder listings through POSIX calls, turning errno into a
 * std::error_code of the generic category. status_of stats a path by its encoded name, with or
 * without following a final link. DirectoryListing opens the folder once as a descriptor, reads
 * its entries with readdir and stats each listed name relative to that same descriptor, so a name
 * is looked up inside the folder that was opened. fill turns a stat record into the shared
 * FileStatus for both.
 */
#include "library/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

namespace orvane::library {
namespace {

// Reads errno as it stands, so it must be called straight after the failing call, before anything
// else can change errno.
std::error_code last_error() {
    return std::error_code(errno, std::generic_category());
}

void fill(const struct stat& st, FileStatus& out) {
    if (S_ISDIR(st.st_mode)) {
        out.kind = EntryKind::Directory;
    } else if (S_ISREG(st.st_mode)) {
        out.kind = EntryKind::Regular;
    } else if (S_ISLNK(st.st_mode)) {
        out.kind = EntryKind::Link;
    } else {
        out.kind = EntryKind::Other;
    }
    out.size = static_cast<qint64>(st.st_size);
    // Seconds are scaled by 1000000000 and the nanosecond part is added through saturated_ns, so 2
    // s and 500 ns give 2000000500.
    out.mtime_ns = saturated_ns(static_cast<qint64>(st.st_mtim.tv_sec), 1000000000LL,
                                static_cast<qint64>(st.st_mtim.tv_nsec));
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.file_number = static_cast<std::uint64_t>(st.st_ino);
    // POSIX statuses carry no attribute bits; zeroing keeps a reused FileStatus from holding an
    // older value.
    out.attributes = 0;
}

}  // namespace

std::error_code status_of(const QString& path, bool follow, FileStatus& out) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // With follow, stat reports the link's target; without it, lstat reports the link itself,
    // which fill maps to Link.
    const int rc = follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0) return last_error();
    fill(st, out);
    return {};
}

bool is_absence(const std::error_code& error) {
    // A path through something that is not a folder (ENOTDIR) counts as missing, like a plain
    // ENOENT.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

struct DirectoryListing::Impl {
    // Null when the open failed; every method checks it and reports open_error_ instead.
    DIR* dir = nullptr;
};

DirectoryListing::DirectoryListing(const QString& folder) : impl_(std::make_unique<Impl>()) {
    const QByteArray name = QFile::encodeName(folder);
    // O_NOFOLLOW makes a folder that is itself a symlink fail to open rather than be listed, and
    // O_DIRECTORY makes a non-folder fail.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        open_error_ = last_error();
        return;
    }
    // On success the DIR owns the descriptor and closedir in the destructor closes it; on failure
    // it is still ours and closed here.
    impl_->dir = ::fdopendir(fd);
    if (!impl_->dir) {
        // errno is read before close, which could otherwise overwrite it.
        open_error_ = last_error();
        ::close(fd);
    }
}

DirectoryListing::~DirectoryListing() {
    if (impl_->dir) ::closedir(impl_->dir);
}

bool DirectoryListing::next(DirectoryEntry& entry, std::error_code& error) {
    error.clear();
    if (!impl_->dir) {
        error = open_error_;
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is zeroed before each call.
        errno = 0;
        const dirent* item = ::readdir(impl_->dir);
        if (!item) {
            if (errno != 0) error = last_error();
            return false;
        }
        const char* name = item->d_name;
        // Skips exactly "." and ".."; names such as ".x" or "..x" are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        entry.name = QFile::decodeName(name);
        // A name counts as lossy only when decoding put in a replacement character and re-encoding
        // does not give back the original bytes, so a name that truly holds U+FFFD is kept.
        entry.lossy_name = entry.name.contains(QChar::ReplacementCharacter) &&
                           QFile::encodeName(entry.name) != QByteArrayView(name);
        entry.kind_unknown = false;
        switch (item->d_type) {
            case DT_DIR:
                entry.kind = EntryKind::Directory;
                break;
            case DT_REG:
                entry.kind = EntryKind::Regular;
                break;
            case DT_LNK:
                entry.kind = EntryKind::Link;
                break;
            // The file system did not fill d_type; the caller has to stat the name to learn its
            // kind.
            case DT_UNKNOWN:
                entry.kind = EntryKind::Other;
                entry.kind_unknown = true;
                break;
            default:
                entry.kind = EntryKind::Other;
                break;
        }
        return true;
    }
}

std::error_code DirectoryListing::status(const QString& name, FileStatus& out) const {
    if (!impl_->dir) return open_error_;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat st {};
    // Resolved against the opened folder's descriptor and without following a final link, like the
    // listing itself.
    if (::fstatat(::dirfd(impl_->dir), encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return last_error();
    fill(st, out);
    return {};
}

}  // namespace orvane::library
