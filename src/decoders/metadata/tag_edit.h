#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "base/file_stamp.h"

namespace orvane::decoders {

// The rating a photo may carry: -1 rejected, 0 none, 1 to 5 stars.
inline constexpr int REJECTED = -1;
inline constexpr int MAX_RATING = 5;

// What a change of a photo's keywords does with the ones it holds.
enum class KeywordChange { Keep, Replace, Add, Remove };

// A change of a photo's rating and keywords, as the interface asks for it.
struct TagEdit {
    std::optional<int> rating;  // nothing: the rating stays
    KeywordChange keyword_change = KeywordChange::Keep;
    QStringList keywords;  // the keywords replaced with, added or removed
    // The user's choice of "arquivo .xmp ao lado": the sidecar even where the file could hold
    // the change. RAW files and formats the metadata library cannot write always use it.
    bool to_sidecar = false;
    // The photo as it was when read: a photo whose stamp differs is not written.
    std::optional<app::FileStamp> read_stamp;
};

// The rating and keywords a photo holds now: its sidecar's where the sidecar has them, else the
// file's own (XMP first, then the EXIF rating and the IPTC keywords).
struct StoredTags {
    int rating = 0;
    QStringList keywords;
    QString sidecar;  // the sidecar read, empty when there is none
};

// The answer to a TagEdit.
struct TagWriteResult {
    bool ok = false;
    QString error;      // for the user, when !ok
    QString written;    // the file written: the photo itself or its sidecar
    StoredTags stored;  // what the photo holds afterwards
};

}  // namespace orvane::decoders
