#pragma once

#include <memory>

#include "updater/update_channel.h"

class QNetworkReply;
class QNetworkRequest;

namespace orvane::updater {

// The redirect policy of installer downloads: a redirection is followed (with the request's
// headers) only when its target passes trusted_url; any other aborts the reply, and refused()
// then tells why it ended.
class OfficialRedirect {
  public:
    explicit OfficialRedirect(UpdateChannel channel = UpdateChannel::official());

    // Makes the request ask before following a redirection.
    static void prepare(QNetworkRequest& request);
    // Judges every redirection of the reply (made from a prepared request).
    void attach(QNetworkReply* reply);
    // A redirection was refused.
    bool refused() const { return *refused_; }

    static QString message();

  private:
    UpdateChannel channel_;
    std::shared_ptr<bool> refused_ = std::make_shared<bool>(false);
};

}  // namespace orvane::updater
