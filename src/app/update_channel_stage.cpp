#include "app/update_channel_stage.h"

#include <memory>
#include <stdexcept>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    if (!reply->isFinished()) loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (doc.isNull())
        throw std::runtime_error("manifesto inválido: " + error.errorString().toStdString());
    const QJsonValue manifest = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    updater::parse_update(manifest, QStringLiteral("0.0.0"), updater::running_system(),
                          updater::UpdateChannel::at(manifest_url));

    std::fputs("canal HTTPS: OK\n", out);
    std::fflush(out);
}

}  // namespace orvane::app
