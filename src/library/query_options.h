#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace orvane::library {

// The filters, order and page of one catalogue query. Callers set only what they need:
// library.query({.search = "praia", .page = 2}).
struct QueryOptions {
    QString search{};                                 // substring of the name or folder, any case
    bool favorite = false;                            // favourites only
    QString ext{};                                    // one extension, lower case without dot
    QString order = QStringLiteral("recent");         // "recent", "name", "size" or "capture"
    qint64 page = 0;                                  // counted from 0
    qint64 limit = 300;                               // rows per page
    QString folder{};                                 // a folder and everything below it
    QString date_from{};                              // YYYY-MM-DD, inclusive
    QString date_to{};                                // YYYY-MM-DD, inclusive
    QString date_field = QStringLiteral("modified");  // or "capture"
    QString location{};                               // "gps", "no-gps" or empty
};

// One catalogue row: every column of `images` by name; NULL columns are invalid QVariants.
using CatalogueRow = QVariantMap;

struct QueryPage {
    QList<CatalogueRow> rows;
    qint64 total = 0;  // rows matching the filters, on all pages
};

}  // namespace orvane::library
