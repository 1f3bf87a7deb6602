// Windows side of the catalogue's file access: listings through FindFirstFileW (which also give
// each entry's attributes and reparse tag) and statuses through file handles.
#include "library/file_system.h"

#include <windows.h>

#include <QDir>

namespace orvane::library {
namespace {

// The count of 100 ns ticks between the FILETIME epoch and the Unix epoch.
constexpr std::int64_t EPOCH_DIFFERENCE_100NS = 116444736000000000LL;

std::error_code last_error() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

qint64 to_unix_ns(FILETIME time) {
    // Joins the two 32-bit halves into one tick count.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Rebased to the Unix epoch and scaled by 100 to nanoseconds: a time of EPOCH_DIFFERENCE_100NS
    // + 10 ticks gives 1000 ns.
    return saturated_ns(ticks - EPOCH_DIFFERENCE_100NS, 100, 0);
}

// Only symlink and mount-point tags count as links; any other reparse point is judged by its other
// attribute bits.
bool is_link_tag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

EntryKind kind_of(DWORD attributes, DWORD tag) {
    // Tested first because a directory symlink or junction also carries FILE_ATTRIBUTE_DIRECTORY
    // and would otherwise be taken for a folder.
    if (is_link_tag(attributes, tag)) return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
    return EntryKind::Regular;
}

}  // namespace

std::error_code status_of(const QString& path, bool follow, FileStatus& out) {
    const std::wstring name = wide(path);
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as a handle; FILE_FLAG_OPEN_REPARSE_POINT
    // opens a link itself instead of its target.
    if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    // Only attributes are asked for, so a cloud placeholder's data is never recalled.
    HANDLE handle = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // The reparse tag is read separately because BY_HANDLE_FILE_INFORMATION does not carry it.
    const bool ok = ::GetFileInformationByHandle(handle, &info) &&
                    ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag);
    // The error is taken before CloseHandle, which could change the thread's last error.
    const std::error_code error = ok ? std::error_code() : last_error();
    ::CloseHandle(handle);
    if (error) return error;
    out.kind = kind_of(info.dwFileAttributes, tag.ReparseTag);
    out.size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.mtime_ns = to_unix_ns(info.ftLastWriteTime);
    // The volume serial and the 64-bit file index together name the file, as device and inode do
    // on POSIX.
    out.device = info.dwVolumeSerialNumber;
    out.file_number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.attributes = info.dwFileAttributes;
    return {};
}

bool is_absence(const std::error_code& error) {
    const int code = error.value();
    // Only system-category codes are compared; besides missing files and paths, ERROR_DIRECTORY
    // and ERROR_INVALID_NAME also count as absence.
    return error.category() == std::system_category() &&
           (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
            code == ERROR_DIRECTORY || code == ERROR_INVALID_NAME);
}

struct DirectoryListing::Impl {
    QString folder;
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending = false;  // `data` holds an entry not handed out yet
};

DirectoryListing::DirectoryListing(const QString& folder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = folder;
    QString pattern = folder;
    // Builds "folder\*" to match every entry, without doubling a trailing backslash.
    if (!pattern.endsWith(u'\\')) pattern += u'\\';
    pattern += u'*';
    // FindExInfoBasic leaves out short names, and FIND_FIRST_EX_LARGE_FETCH asks for larger
    // batches; the first entry arrives with this call, hence `pending`.
    impl_->find = ::FindFirstFileExW(wide(pattern).c_str(), FindExInfoBasic, &impl_->data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (impl_->find == INVALID_HANDLE_VALUE) {
        open_error_ = last_error();
        return;
    }
    impl_->pending = true;
}

DirectoryListing::~DirectoryListing() {
    if (impl_->find != INVALID_HANDLE_VALUE) ::FindClose(impl_->find);
}

bool DirectoryListing::next(DirectoryEntry& entry, std::error_code& error) {
    error.clear();
    if (impl_->find == INVALID_HANDLE_VALUE) {
        error = open_error_;
        return false;
    }
    for (;;) {
        if (!impl_->pending) {
            if (!::FindNextFileW(impl_->find, &impl_->data)) {
                // ERROR_NO_MORE_FILES is the normal end of the listing and is not reported.
                if (::GetLastError() != ERROR_NO_MORE_FILES) error = last_error();
                return false;
            }
        }
        impl_->pending = false;
        const QString name = QString::fromWCharArray(impl_->data.cFileName);
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) continue;
        entry.name = name;
        // dwReserved0 holds the reparse tag when FILE_ATTRIBUTE_REPARSE_POINT is set, so links are
        // told apart without opening each entry.
        entry.kind = kind_of(impl_->data.dwFileAttributes, impl_->data.dwReserved0);
        entry.kind_unknown = false;
        // Cleared here because the same entry object is reused from call to call.
        entry.lossy_name = false;  // UTF-16 names always have a text form
        return true;
    }
}

// Unlike the POSIX listing, this builds a full path from the stored folder name and resolves it
// again, without following a final link.
std::error_code DirectoryListing::status(const QString& name, FileStatus& out) const {
    QString path = impl_->folder;
    if (!path.endsWith(u'\\')) path += u'\\';
    return status_of(path + name, false, out);
}

}  // namespace orvane::library
