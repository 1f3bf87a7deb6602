#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace orvane::library {

// A photo that looks like another, and how many fingerprint bits the two differ in.
struct SimilarPhoto {
    QString path;
    int distance = 0;
};

// Photos that look alike, by path in ascending order.
struct SimilarPhotoGroup {
    QStringList paths;
    int closest = 0;  // the smallest distance of two photos of the group
};

struct SimilarResult {
    std::vector<SimilarPhotoGroup> groups;
    qint64 compared = 0;  // photos with a fingerprint taken into the search
    bool cancelled = false;
};

}  // namespace orvane::library
