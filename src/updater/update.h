#pragma once

#include <stdexcept>
#include <string>

#include <QString>
#include <QtGlobal>

namespace orvane::updater {

// The largest installer accepted, both as announced and as received (512 MiB).
inline constexpr qint64 MAX_INSTALLER = 536870912;

// One offered version, as read from the manifest. `url` has passed trusted_url, `sha256` is 64
// lower-case hexadecimal digits, `size` lies in 1 … MAX_INSTALLER.
struct Update {
    QString version;
    QString url;
    QString sha256;
    qint64 size = 0;
    QString notes;
};

// Every failure of the update channel; what() is the user-facing text in UTF-8.
class UpdateError : public std::runtime_error {
  public:
    explicit UpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The system whose installers the channel offers; only Windows receives updates.
enum class System { Windows, Other };

// The system this program was built for.
System running_system();

}  // namespace orvane::updater
