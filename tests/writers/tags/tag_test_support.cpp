/*
 * Copies fixtures into a scratch folder and reads the rating and keyword tags back from exiftool's
 * JSON output, run with -G1 group prefixes and -n numeric values. text_of and list_of turn each
 * JSON value into text. A tag exiftool does not print stays nullopt, so tests can tell an absent
 * tag from an empty one.
 */
#include "tag_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "saving_support.h"
#include "support/test_paths.h"

namespace orvane::testing {

namespace {

// A number becomes text, so a rating of -1 reads "-1". Any other non-string value, such as a bool,
// gives an empty string.
QString text_of(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// A single value is wrapped into a one-item list, so one keyword compares equal to
// QStringList{"mar"} whether exiftool printed a string or an array.
std::optional<QStringList> list_of(const QJsonObject& tags, const char* key) {
    if (!tags.contains(QLatin1String(key))) return std::nullopt;
    const QJsonValue value = tags.value(QLatin1String(key));
    QStringList out;
    if (value.isArray())
        for (const QJsonValue& item : value.toArray()) out.append(text_of(item));
    else
        out.append(text_of(value));
    return out;
}

}  // namespace

// The target is removed first because QFile::copy does not overwrite. The copy is then made owner
// read-write whatever rights the fixture has. Failures of these calls are not reported.
QString copy_tag_fixture(const QString& fixture_name, const QString& folder, const QString& as) {
    const QString source = fixture_name.startsWith(QLatin1String("saving/"))
                               ? fixture(fixture_name)
                               : fixture(QStringLiteral("tags/") + fixture_name);
    const QString target = QDir(folder).filePath(as);
    QFile::remove(target);
    QFile::copy(source, target);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

std::optional<ExiftoolTags> exiftool_tags(const QString& path) {
    const auto out = tool_output(QStringLiteral("exiftool"),
                                 {"-j", "-G1", "-n", "-XMP-xmp:Rating", "-XMP-dc:Subject",
                                  "-IPTC:Keywords", "-XMP-lr:HierarchicalSubject", path});
    if (!out) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*out);
    if (!doc.isArray() || doc.array().isEmpty()) return std::nullopt;
    const QJsonObject tags = doc.array().first().toObject();
    ExiftoolTags found;
    if (tags.contains(QLatin1String("XMP-xmp:Rating")))
        found.rating = text_of(tags.value(QLatin1String("XMP-xmp:Rating")));
    found.subject = list_of(tags, "XMP-dc:Subject");
    found.iptc_keywords = list_of(tags, "IPTC:Keywords");
    found.hierarchy = list_of(tags, "XMP-lr:HierarchicalSubject");
    return found;
}

// Two -q flags also silence warnings, and -overwrite_original stops exiftool from leaving a backup
// copy beside the file.
bool exiftool_write(const QString& path, const QStringList& arguments) {
    return tool_output(QStringLiteral("exiftool"), QStringList{"-q", "-q", "-overwrite_original"} +
                                                       arguments + QStringList{path})
        .has_value();
}

// %# hashes the decoded pixels, so files that differ only in metadata give the same text.
std::optional<QString> pixel_signature(const QString& path) {
    return run_tool(QStringLiteral("identify"), {"-format", "%#", path});
}

}  // namespace orvane::testing
