#pragma once

#include <QString>
#include <QStringList>

#include "decoders/metadata/tag_edit.h"

namespace orvane::viewer {

// The keywords trimmed, the empty ones dropped and each kept once (its first place).
QStringList clean_keywords(const QStringList& keywords);

// The keywords a photo holds after change: held replaced by given, given added to held (after
// the ones it has) or removed from it. The result is clean.
QStringList changed_keywords(const QStringList& held, decoders::KeywordChange change,
                             const QStringList& given);

// A hierarchy of keywords ("Lugares|Brasil|Recife", as photo managers write them) kept in step
// with a change of the flat keywords from before to after: the entries whose last level is a
// keyword no longer held go, and a keyword new to the photo that ends no entry is added as a
// level of its own. The other entries stay as they are.
QStringList hierarchy_in_step(const QStringList& hierarchy, const QStringList& before,
                              const QStringList& after);

}  // namespace orvane::viewer
