#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orvane::updater {

// The value of the last member named `key` of the top-level object in `json` (a document that
// parses), exactly as it is written there, or nothing when the object has no such member. The
// number 1000 may be written 1000, 1e3 or 1000.0: only the text tells them apart.
std::optional<QByteArray> member_text(const QByteArray& json, const QString& key);

}  // namespace orvane::updater
