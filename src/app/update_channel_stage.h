#pragma once

#include <cstdio>

#include <QSslConfiguration>
#include <QUrl>

namespace orvane::app {

// The self-test's update-channel stage: fetches the manifest over HTTPS (15 s, the server's
// certificate checked against the trust store, redirects followed), parses it as JSON, validates
// it with the channel's rules against version "0.0.0" and prints "canal HTTPS: OK". Throws on any
// failure. Tests give a loopback address and their own trust.
void check_update_channel(std::FILE* out, const QUrl& manifest_url,
                          const QSslConfiguration& ssl = QSslConfiguration::defaultConfiguration());

}  // namespace orvane::app
