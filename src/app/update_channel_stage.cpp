/*
 * Performs the self-test's network check. It fetches the manifest and waits on a local event loop,
 * has the updater parse it against version 0.0.0 and the running system, then prints a success
 * line. Any network or parse failure comes out as an exception.
 */
#include "app/update_channel_stage.h"

#include <memory>
#include <stdexcept>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "updater/update_channel.h"

namespace orvane::app {

namespace {

constexpr int FETCH_TIMEOUT_MS = 15000;

}  // namespace

void check_update_channel(std::FILE* out, const QUrl& manifest_url, const QSslConfiguration& ssl) {
    QNetworkAccessManager manager;
    QNetworkRequest request(manifest_url);
    request.setTransferTimeout(FETCH_TIMEOUT_MS);
    request.setSslConfiguration(ssl);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Skipping exec when the reply is already finished avoids waiting for a signal that has
    // already gone out.
    if (!reply->isFinished()) loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());

    updater::parse_update(reply->readAll(), QStringLiteral("0.0.0"), updater::running_system(),
                          updater::UpdateChannel::at(manifest_url));

    std::fputs("canal HTTPS: OK\n", out);
    std::fflush(out);
}

}  // namespace orvane::app
