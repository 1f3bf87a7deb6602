#pragma once

// Helpers shared by the catalogue tests: small files, times, raw database checks and running a
// piece of code without root's right to read everything.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "library/library.h"
#include "support/test_paths.h"

namespace orvane::testing {

inline void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline QByteArray library_fixture(const QString& name) {
    const QByteArray bytes = read_file(fixture(QStringLiteral("library/") + name));
    EXPECT_FALSE(bytes.isEmpty()) << "missing fixture " << name.toStdString();
    return bytes;
}

inline void set_mtime_ns(const QString& path, qint64 ns) {
    const timespec times[2] = {{ns / 1000000000, ns % 1000000000},
                               {ns / 1000000000, ns % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

inline qint64 mtime_ns(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// One value of the catalogue through a separate connection.
inline QVariant scalar(const library::Library& library, const QString& sql,
                       const QVariantList& parameters = {}) {
    library::Connection db = library.connect();
    library::Statement statement = db.prepare(sql);
    int index = 1;
    for (const QVariant& value : parameters) statement.bind(index++, value);
    return statement.step() ? statement.value(0) : QVariant();
}

inline qint64 row_count(const library::Library& library, const QString& where = "1=1",
                        const QVariantList& parameters = {}) {
    return scalar(library, "SELECT count(*) FROM images WHERE " + where, parameters).toLongLong();
}

inline bool has_row(const library::Library& library, const QString& path) {
    return row_count(library, "path=?", {path}) == 1;
}

// Runs `body` where folder permissions apply: in a child process under the user "nobody" when
// this process is root, here otherwise. `body` returns 0 for success; its failures are reported
// through the return value because the child's assertions cannot reach this process.
inline int run_without_privileges(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace orvane::testing
