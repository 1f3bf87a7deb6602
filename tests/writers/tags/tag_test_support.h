#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace orvane::testing {

// A fixture (a path under tests/fixtures/tags, or "saving/NAME") copied into folder as name.
QString copy_tag_fixture(const QString& fixture_name, const QString& folder, const QString& as);

// The rating and keyword tags as exiftool reads them from a file or a sidecar; a field is
// nothing when the tag is absent.
struct ExiftoolTags {
    std::optional<QString> rating;
    std::optional<QStringList> subject, iptc_keywords, hierarchy;
};
// Nothing when exiftool is missing or cannot read the file.
std::optional<ExiftoolTags> exiftool_tags(const QString& path);

// Runs exiftool with arguments on path, writing in place; false when it fails.
bool exiftool_write(const QString& path, const QStringList& arguments);

// ImageMagick's signature of the decoded pixels, or nothing.
std::optional<QString> pixel_signature(const QString& path);

}  // namespace orvane::testing
