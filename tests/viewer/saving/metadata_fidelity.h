#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace orvane::testing {

// One row of the metadata fidelity table: how the metadata tags (EXIF, XMP, IPTC, ICC) of a
// source written with camera data, a date, a position, a rating, a title, rights and an ICC
// profile fare in one format, as exiftool reads source and result.
struct FidelityRow {
    QString format;
    QString route;        // "no arquivo" (edited in place) or "salvar como" (a copy)
    QString edit;         // in place: "girada", "recortada" or "redimensionada"
    int source_tags = 0;  // metadata tags the source holds
    int kept = 0;         // the same in the result
    int changed = 0;      // present with another value: what the turn alters
    int lost = 0;         // absent from the result
    int carried = 0;      // "salvar como": metadata tags in the copy (none should be)
    QStringList changed_tags;
    QStringList unexpected_changes;  // changed tags the turn has no reason to alter
    QStringList lost_tags;
    QStringList carried_tags;
    QString error;  // a step that failed (exiftool missing, a write refused)
};

// Whether exiftool can be run.
bool exiftool_available();

// The table for every format turned, cropped and resized in place and every "save as" format,
// worked out in folder (which must exist and be empty). icc_source is a file carrying the ICC
// profile to embed.
std::vector<FidelityRow> metadata_fidelity(const QString& folder, const QString& icc_source);

// The metadata tags of two files compared (format and route left empty); error set when
// exiftool cannot read one of them.
FidelityRow compare_tags(const QString& source, const QString& result);

// The table as text, one line per row.
QString fidelity_table(const std::vector<FidelityRow>& rows);

}  // namespace orvane::testing
