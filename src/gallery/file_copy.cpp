/*
 * Copies and renames files without ever overwriting one. copy_verified streams the source into an
 * exclusively created temporary file beside the target, flushes and syncs it, and gives it the
 * source's modification time and permissions. It then rereads both files to compare them, and only
 * then moves the temporary file into place through rename_no_replace. On non-Windows systems,
 * rename_no_replace falls back from renameat2 to link-then-unlink, and lastly to a name check
 * before a plain rename. Failures come back as std::error_code, and reason_text turns them into
 * interface text.
 */
#include "gallery/file_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

#include "library/path_forms.h"

namespace orvane::gallery {

namespace {

using library::native_path;

// File closes its stream on every return path; fclose's result is ignored, so write errors show up
// only through the earlier flush and sync.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Must be called right after the failing call, before anything else can change errno.
std::error_code last_error() {
    return {errno, std::generic_category()};
}

File open_file(const QString& path, const char* mode, std::error_code& error) {
#ifdef _WIN32
    // The mode is plain ASCII, so widening each char one to one gives _wfopen its wide mode.
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    File file(_wfopen(native_path(path).c_str(), wide_mode.c_str()));
#else
    File file(std::fopen(native_path(path).c_str(), mode));
#endif
    if (!file) error = last_error();
    return file;
}

// 1 MiB per read; same_bytes allocates two buffers of this size.
constexpr std::size_t CHUNK = 1 << 20;

// Writes every byte of `from` into `out`.
std::error_code write_copy(std::FILE* in, std::FILE* out) {
    std::vector<char> buffer(CHUNK);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got) return last_error();
        // A short read means end of file or an error; ferror tells them apart. A read error yields
        // io_error because errno is not relied on there.
        if (got < buffer.size()) {
            if (std::ferror(in)) return std::make_error_code(std::errc::io_error);
            break;
        }
    }
    // The flush hands stdio's buffer to the system and fsync pushes it to disk, before the
    // comparison and rename; on Windows only the flush is done.
    if (std::fflush(out) != 0) return last_error();
#ifndef _WIN32
    if (::fsync(fileno(out)) != 0) return last_error();
#endif
    return {};
}

// Whether the two files hold the same bytes.
bool same_bytes(const QString& a, const QString& b, std::error_code& error) {
    File first = open_file(a, "rb", error);
    if (!first) return false;
    File second = open_file(b, "rb", error);
    if (!second) return false;
    std::vector<char> left(CHUNK), right(CHUNK);
    for (;;) {
        const std::size_t l = std::fread(left.data(), 1, left.size(), first.get());
        const std::size_t r = std::fread(right.data(), 1, right.size(), second.get());
        // Chunks of different lengths mean different sizes. For two equal 3 MiB files the loop
        // reads three full chunks, then 0 and 0; memcmp of zero bytes is equal, and the short read
        // ends the loop at the next line.
        if (l != r || std::memcmp(left.data(), right.data(), l) != 0) return false;
        if (l < left.size()) return !std::ferror(first.get()) && !std::ferror(second.get());
    }
}

// A name for the temporary file beside `target` (short, so that a target whose name is near the
// system's limit still has one); it is created exclusively, so a name in use fails instead.
QString temporary_beside(const QString& target) {
    // 64 random bits as 16 zero-padded hex digits; the "x" mode at the caller makes a clash fail
    // instead of reusing a file.
    return QFileInfo(target).dir().filePath(
        QStringLiteral(".orvane-%1.parcial")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

}  // namespace

std::error_code rename_no_replace(const QString& from, const QString& to) {
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING an existing target fails; without MOVEFILE_COPY_ALLOWED
    // another volume fails.
    if (MoveFileExW(native_path(from).c_str(), native_path(to).c_str(), 0)) return {};
    // Both "exists" codes map to file_exists so that callers compare against one portable
    // condition.
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    if (code == ERROR_NOT_SAME_DEVICE) return std::make_error_code(std::errc::cross_device_link);
    return {static_cast<int>(code), std::system_category()};
#else
    const std::string source = native_path(from).string();
    const std::string target = native_path(to).string();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL or ENOSYS means the flag or the call is not supported; any other errno is a real
    // failure and is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // A file system without the flag: a second link fails on an existing name, then the old one
    // goes.
    if (::link(source.c_str(), target.c_str()) == 0) {
        // link refuses an existing target name, which gives the no-replace rule. If the original
        // cannot then be unlinked, the new link is removed, so the file stays under its old name
        // only.
        if (::unlink(source.c_str()) != 0) {
            const std::error_code error = last_error();
            ::unlink(target.c_str());
            return error;
        }
        return {};
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return last_error();
    // Nor links (FAT, some network disks): the name is looked at just before the rename.
    std::error_code error;
    // A lookup failure returns its own error; anything found, even a broken link, gives
    // file_exists.
    if (std::filesystem::symlink_status(native_path(to), error).type() !=
        std::filesystem::file_type::not_found)
        return error ? error : std::make_error_code(std::errc::file_exists);
    if (::rename(source.c_str(), target.c_str()) != 0) return last_error();
    return {};
#endif
}

std::error_code copy_verified(const QString& from, const QString& to) {
    std::error_code error;
    const QString temporary = temporary_beside(to);
    {
        File in = open_file(from, "rb", error);
        if (!in) return error;
        // "x": created here, never an existing file.
        File out = open_file(temporary, "wbx", error);
        if (!out) return error;
        error = write_copy(in.get(), out.get());
    }
    // Removal errors are ignored so that the first failure is the one returned.
    const auto discard = [&temporary] {
        std::error_code ignored;
        std::filesystem::remove(native_path(temporary), ignored);
    };
    if (!error) {
        // Stamped after the streams are closed, so no later write changes the time.
        const auto time = std::filesystem::last_write_time(native_path(from), error);
        if (!error) std::filesystem::last_write_time(native_path(temporary), time, error);
    }
    if (!error) {
        const auto permissions = std::filesystem::status(native_path(from), error).permissions();
        if (!error) std::filesystem::permissions(native_path(temporary), permissions, error);
    }
    // same_bytes returns false both on a mismatch and on an open failure. A set error keeps its
    // own code; a mismatch or a read error with no code becomes io_error.
    if (!error && !same_bytes(from, temporary, error) && !error)
        error = std::make_error_code(std::errc::io_error);
    // The rename comes last, so the target name only ever appears with verified content; a name
    // taken in the meantime gives file_exists.
    if (!error) error = rename_no_replace(temporary, to);
    if (error) discard();
    return error;
}

// Comparing against generic conditions also matches Windows system codes that are equivalent to
// them; anything unmatched falls back to the system's own message.
QString reason_text(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory) return QStringLiteral("não encontrado");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("sem permissão");
    if (error == std::errc::file_exists) return QStringLiteral("já existe um arquivo com o nome");
    if (error == std::errc::filename_too_long) return QStringLiteral("nome longo demais");
    if (error == std::errc::no_space_on_device) return QStringLiteral("disco cheio");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("disco somente para leitura");
    if (error == std::errc::not_a_directory) return QStringLiteral("o destino não é uma pasta");
    if (error == std::errc::is_a_directory) return QStringLiteral("é uma pasta");
    if (error == std::errc::io_error)
        return QStringLiteral("a cópia não confere com o original (erro de leitura ou gravação)");
    return QString::fromStdString(error.message());
}

}  // namespace orvane::gallery
