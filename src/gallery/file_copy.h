#pragma once

#include <system_error>

#include <QString>

namespace orvane::gallery {

// Renames a file without ever replacing what is at `to`: an existing entry there makes it fail
// with file_exists. Fails with cross_device_link when the two places lie on different disks.
std::error_code rename_no_replace(const QString& from, const QString& to);

// Copies a file to `to`, which must not exist: the bytes go into a temporary file beside it,
// are read back and compared with the original, take the original's modification time and
// permissions, and only then get their name (without replacing anything). Nothing is left
// behind on failure.
std::error_code copy_verified(const QString& from, const QString& to);

// The system's reason in the interface's words ("sem permissão", "nome longo demais" ...).
QString reason_text(const std::error_code& error);

}  // namespace orvane::gallery
