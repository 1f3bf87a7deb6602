#include "updater/official_redirect.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvane::updater {

OfficialRedirect::OfficialRedirect(UpdateChannel channel) : channel_(std::move(channel)) {}

void OfficialRedirect::prepare(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

void OfficialRedirect::attach(QNetworkReply* reply) {
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, channel = channel_, refused = refused_](const QUrl& target) {
                         const QUrl absolute = reply->url().resolved(target);
                         if (trusted_url(absolute.toString(QUrl::FullyEncoded), channel)) {
                             emit reply->redirectAllowed();
                         } else {
                             *refused = true;
                             reply->abort();
                         }
                     });
}

QString OfficialRedirect::message() {
    return QStringLiteral("Redirecionamento fora do canal oficial recusado.");
}

}  // namespace orvane::updater
