#pragma once

#include <atomic>
#include <functional>

#include <QSslConfiguration>
#include <QString>

#include "updater/update.h"
#include "updater/update_channel.h"

namespace orvane::updater {

// Bytes of the body read and written at a time.
inline constexpr qint64 DOWNLOAD_CHUNK = 262144;

// The HTTPS client of a download: the channel whose addresses it trusts (also across
// redirections), the TLS settings (the system's trust store unless a test gives its own) and the
// time-out for connecting and for each read.
struct HttpsClient {
    UpdateChannel channel = UpdateChannel::official();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    int timeout_ms = 20000;
};

// Called with (bytes received, bytes announced) on the downloading thread, at most ten times a
// second, always for the first chunk and once more after the file is in place.
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// Downloads the installer into `folder` (created when missing) as
// "OrvanePhotos-<version>-<random>.exe" and returns its path. The body streams into an exclusive
// ".part" file beside it, is cut off as soon as it exceeds the announced size, and becomes the
// ".exe" by one atomic rename only after its length, SHA-256 digest and "MZ" signature matched.
// Throws UpdateError (cancellation included) and then leaves no file behind. Runs its own event
// loop: call it on a worker thread.
QString download_update(const Update& update, const QString& folder,
                        const std::atomic<bool>& cancel, const DownloadProgress& progress,
                        const HttpsClient& client = HttpsClient());

}  // namespace orvane::updater
