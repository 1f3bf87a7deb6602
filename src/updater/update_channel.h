#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "updater/update.h"

namespace orvane::updater {

// Where updates come from: the manifest's address, and the host, port and folder that every
// installer address must lie in.
struct UpdateChannel {
    QUrl manifest_url;
    QString host;    // lower case
    int port = 443;  // an address may name it or leave it out
    QString folder;  // path prefix, compared exactly, with a trailing slash

    // The channel built into the program (its manifest address is UPDATE_URL).
    static UpdateChannel official();
    // The channel whose manifest lies at url; the folder is the manifest's folder.
    static UpdateChannel at(const QUrl& manifest_url);
};

// The three numbers of a version "N.N.N" (1 to 5 decimal digits each, nothing before or after);
// throws UpdateError("Versão inválida no canal de atualização.") otherwise.
std::array<int, 3> version_tuple(const QString& version);

// An installer address may be fetched and run: https, the channel's host, its port or none,
// no user name or password, a path inside the channel's folder ending in ".exe" (any case), and
// no fragment text. A query is allowed.
bool trusted_url(const QString& url, const UpdateChannel& channel = UpdateChannel::official());

// The update the manifest (a JSON document's text) offers to `running` on `system`, or nothing.
// Rules in order: JSON, not Windows, not newer, platform, url (resolved against the manifest's
// address), sha256, size (an integer as written: 1.0 and 1e3 are not). Throws UpdateError with
// the message of the first rule that fails.
std::optional<Update> parse_update(const QByteArray& manifest_text, const QString& running,
                                   System system = running_system(),
                                   const UpdateChannel& channel = UpdateChannel::official());

}  // namespace orvane::updater
