#pragma once

#include <QString>
#include <QUrl>

#include "updater/update_channel.h"

class QNetworkReply;
class QNetworkRequest;

namespace orvane::updater {

// The redirect policy of installer downloads. The network client follows no redirection itself:
// each one is judged here, hop by hop, and followed by a new request of the caller's only when
// its target passes trusted_url; at most MAX_HOPS of them per download.
class OfficialRedirect {
  public:
    static constexpr int MAX_HOPS = 10;

    explicit OfficialRedirect(UpdateChannel channel = UpdateChannel::official());

    // Makes the request hand every redirection back instead of following it.
    static void prepare(QNetworkRequest& request);
    // Whether the reply (its headers in) is a redirection, whose body is then no part of the file.
    static bool is_redirection(const QNetworkReply& reply);
    // The address the finished redirection leads to; throws UpdateError when it leaves the
    // channel, names no target, or one hop too many was asked for.
    QUrl next_hop(const QNetworkReply& reply);

    static QString message();
    static QString too_many_message();

  private:
    UpdateChannel channel_;
    int hops_ = 0;
};

}  // namespace orvane::updater
