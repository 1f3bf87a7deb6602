#pragma once

#include <QList>
#include <QString>

#include "library/query_filters.h"
#include "library/query_options.h"

namespace orvane::library {

// The filters of the photos' tags (rating, rejected, keywords, camera, lens, ISO and focal-length
// ranges) that `options` sets, each in its counted and walked forms, appended to `filters`. The
// keywords' rows drive a count only while they are at most `small_share` of the catalogue; past
// it the other filters' indexes find fewer rows to test.
void add_tag_filters(Connection& db, const QueryOptions& options, qint64 small_share,
                     QList<Filter>& filters);

// What the tag filters of `options` are, as one text: part of the key of a remembered count.
QString tag_filters_key(const QueryOptions& options);

}  // namespace orvane::library
