#pragma once

#include <functional>
#include <stdexcept>

#include <QByteArray>
#include <QString>

namespace orvane::viewer {

// A failure of saving, with a text for the user.
class SaveError : public std::runtime_error {
  public:
    explicit SaveError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Writes bytes into the file at path (created or truncated). Throws SaveError with the system's
// own reason ("No space left on device") when the file cannot be opened or written completely.
void write_file(const QString& path, const QByteArray& bytes);

// Replaces target with what write puts into a temporary file beside it: a new file
// ".orvanephotos-XXXXXX.tmp", created exclusively with access for its owner only, which write
// fills (by path), which is flushed to the disk and then renamed over target in one atomic step.
// target therefore holds either its old or its new contents at every moment. Whatever fails, the
// temporary file is removed and SaveError thrown; target is then untouched.
void replace_atomically(const QString& target, const std::function<void(const QString&)>& write);

}  // namespace orvane::viewer
