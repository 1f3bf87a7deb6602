#pragma once

#include <QList>
#include <QString>
#include <QStringList>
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
    int min_rating = 0;                               // 1 to 5: at least that many stars
    bool rejected = false;                            // rejected photos only
    QStringList keywords{};                           // any of them (ASCII letter case aside)
    QString camera{};                                 // exactly, as the catalogue names it
    QString lens{};
    int iso_min = 0;                                  // inclusive; 0: no bound
    int iso_max = 0;
    double focal_min = 0;                             // millimetres, inclusive; 0: no bound
    double focal_max = 0;
};

// One catalogue row: every column of `images` by name; NULL columns are invalid QVariants.
using CatalogueRow = QVariantMap;

struct QueryPage {
    QList<CatalogueRow> rows;
    qint64 total = 0;  // rows matching the filters, on all pages
};

}  // namespace orvane::library
