#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#include <QString>

namespace orvane::library {

// What the catalogue needs to know of a file, without following a final link unless asked.
enum class EntryKind { Directory, Regular, Link, Other };

struct FileStatus {
    EntryKind kind = EntryKind::Other;
    qint64 size = 0;
    qint64 mtime_ns = 0;  // nanoseconds since the Unix epoch (UTC)
    std::uint64_t device = 0;
    std::uint64_t file_number = 0;  // inode; 0 when the system has none
    std::uint32_t attributes = 0;   // Windows file attributes; 0 elsewhere
};

// Nanoseconds since the Unix epoch of a time given as `units` of `unit_ns` nanoseconds plus
// `rest_ns`, saturated at the ends of what a signed 64-bit count holds (the years 1677 to 2262):
// a file dated beyond them is stored at the nearest end rather than wrapped to another century.
inline qint64 saturated_ns(qint64 units, qint64 unit_ns, qint64 rest_ns) {
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(units, unit_ns, &product) ||
        __builtin_add_overflow(product, rest_ns, &sum))
        return units < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

// Windows attribute bits of files whose data lies in the cloud (offline, recall on open, recall on
// data access). No file has them elsewhere.
inline constexpr std::uint32_t PLACEHOLDER_MASK = 0x441000;

inline bool is_placeholder(const FileStatus& status) {
    return (status.attributes & PLACEHOLDER_MASK) != 0;
}

// Status of a path; `follow` decides whether a final symbolic link is followed. Returns the error
// of the system (no_such_file_or_directory, not_a_directory, permission_denied ...) or none.
std::error_code status_of(const QString& path, bool follow, FileStatus& out);

// True for the errors that mean "nothing is there": no such entry, or a component of the path is
// not a folder.
bool is_absence(const std::error_code& error);

struct DirectoryEntry {
    QString name;
    // The entry's kind as the listing gives it; a link (or a Windows junction) is never followed.
    EntryKind kind = EntryKind::Other;
    // True when the listing could not tell the kind; then kind is Other and status_of() decides.
    bool kind_unknown = false;
    // True when the name on disk has no text form that leads back to it (bytes that are not UTF-8
    // on Linux): `name` then shows it with replacement characters and names no file.
    bool lossy_name = false;
};

// The entries of one folder in listing order, "." and ".." left out. Links are not followed.
class DirectoryListing {
  public:
    explicit DirectoryListing(const QString& folder);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // The error of opening the folder, or none.
    std::error_code open_error() const { return open_error_; }
    // The next entry; false at the end of the listing or when listing failed (then `error` is
    // set).
    bool next(DirectoryEntry& entry, std::error_code& error);
    // The status of one entry of this folder, without following a link.
    std::error_code status(const QString& name, FileStatus& out) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::error_code open_error_;
};

}  // namespace orvane::library
