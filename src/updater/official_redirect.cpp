/*
 * Handles installer download redirections by hand: prepare turns automatic following off,
 * is_redirection reads the status code, and next_hop turns the Location header into the next
 * address, refusing it unless trusted_url accepts it. One object counts hops across a whole
 * download, so each new download needs a fresh object.
 */
#include "updater/official_redirect.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "updater/update.h"

namespace orvane::updater {

OfficialRedirect::OfficialRedirect(UpdateChannel channel) : channel_(std::move(channel)) {}

void OfficialRedirect::prepare(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
}

bool OfficialRedirect::is_redirection(const QNetworkReply& reply) {
    switch (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
        case 301:
        case 302:
        case 303:
        case 307:
        case 308:
            return true;
        default:
            return false;
    }
}

QUrl OfficialRedirect::next_hop(const QNetworkReply& reply) {
    const QByteArray location = reply.rawHeader("Location");
    if (location.isEmpty()) throw UpdateError(message());
    // A relative Location is resolved against the reply's own address before the check.
    const QUrl target = reply.url().resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    if (!target.isValid() || !trusted_url(target.toString(QUrl::FullyEncoded), channel_))
        throw UpdateError(message());
    // The count rises only for targets that passed the check, so the eleventh accepted hop throws.
    if (++hops_ > MAX_HOPS) throw UpdateError(too_many_message());
    return target;
}

QString OfficialRedirect::message() {
    return QStringLiteral("Redirecionamento fora do canal oficial recusado.");
}

QString OfficialRedirect::too_many_message() {
    return QStringLiteral("Redirecionamentos demais: o endereço do instalador não leva a ele.");
}

}  // namespace orvane::updater
