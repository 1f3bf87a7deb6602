#pragma once

#include <QString>
#include <QStringList>

namespace orvane::viewer {

// The four folder orders ("nome", "data", "tamanho", "tipo"); any other key sorts like "nome".
// Each compares its value, then the natural key of the file name. The sort is stable; descending
// reverses the comparison, so entries with equal keys keep their listing order both ways.
QStringList sorted_files(const QStringList& files, const QString& sort_key, bool descending);

// The supported images directly in folder (regular files or links to them), absolute and
// normalised, in listing order. An entry that cannot be read is skipped; a folder that cannot be
// listed is logged and gives what was gathered so far.
QStringList list_images(const QString& folder);

// Absolute and normalised ("." and ".." resolved, links not followed).
QString normalized_path(const QString& path);

// The last path component, or the whole path when that is empty (a drive root).
QString display_name(const QString& path);

}  // namespace orvane::viewer
