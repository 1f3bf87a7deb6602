/*
 * Builds the file-dialog filter list and turns a chosen name and filter into the path and encoder
 * to write; both use the rows of SAVE_FORMATS. The filter supplies a default format and extension.
 * An extension typed in the name overrides the encoder, and a name without one gets the filter's
 * extension appended.
 */
#include "viewer/saving/save_target.h"

#include <QFileInfo>
#include <QStringList>

#include "decoders/format_registry.h"

namespace orvane::viewer {

QString save_filters() {
    QStringList filters;
    for (const auto& row : decoders::SAVE_FORMATS)
        filters.append(row.label + QStringLiteral(" (*.") + row.extension + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

SaveTarget choose_save_target(const QString& chosen_path, const QString& chosen_filter) {
    // JPEG is the fallback when no label begins the filter text.
    QString format = QStringLiteral("JPEG");
    QString extension = QStringLiteral("jpg");
    // The last row whose label begins the filter wins: "JPEG XL" and "JPEG 2000" over "JPEG".
    for (const auto& row : decoders::SAVE_FORMATS) {
        if (chosen_filter.startsWith(row.label)) {
            format = row.encoder;
            extension = row.extension;
        }
    }
    SaveTarget target{chosen_path, format};
    // A dot that only starts the name (".foto") is no extension.
    const QString name = QFileInfo(chosen_path).fileName();
    qsizetype lead = 0;
    while (lead < name.size() && name[lead] == QLatin1Char('.')) ++lead;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // This covers both no dot at all (−1) and only leading dots: ".foto" has lead 1 and dot 0, so
    // it becomes ".foto.jpg" under the JPEG filter.
    if (dot < lead) {
        target.path = chosen_path + QLatin1Char('.') + extension;
        return target;
    }
    const QString typed = name.mid(dot + 1).toLower();
    // "jpeg" and "tiff" count as jpg and tif. An unknown extension such as "x.abc" keeps the
    // filter's format and is written under the name as typed.
    for (const auto& row : decoders::SAVE_FORMATS) {
        if (typed == row.extension ||
            (typed == QLatin1String("jpeg") && row.extension == QLatin1String("jpg")) ||
            (typed == QLatin1String("tiff") && row.extension == QLatin1String("tif")))
            target.format = row.encoder;
    }
    return target;
}

}  // namespace orvane::viewer
