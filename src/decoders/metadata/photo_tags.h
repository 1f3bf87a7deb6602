#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace orvane::decoders {

// What a photo's tags say about how it was rated, tagged and taken. Every field may be absent;
// the catalogue stores what is present.
struct PhotoTags {
    std::optional<int> rating;           // -1 (rejected) .. 5; 0 is "no rating"
    QStringList keywords;                // trimmed, without repeats (letter case aside)
    std::optional<QString> camera;       // make and model, the make once
    std::optional<QString> lens;         // the lens model as the file names it
    std::optional<double> focal_length;  // millimetres
    std::optional<double> aperture;      // f-number
    std::optional<double> exposure;      // seconds
    std::optional<int> iso;              // ISO speed
    bool keywords_found = false;         // a keyword tag was present, even if empty

    // Takes every field that `over` has, keeping this one's where `over` has none.
    void overlay(const PhotoTags& over);
};

}  // namespace orvane::decoders
