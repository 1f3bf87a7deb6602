#pragma once

#include <QByteArray>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

#include "theme/palette.h"

namespace orvane::theme {

// The themed line icon of that name: 15 pixmaps (16, 20, 24, 32 and 48 pixels) in three modes:
// Normal in colour, Active in CYAN, Disabled in disabled_colour. Results are memoised by
// (name, colour, disabled colour), at most 256 entries, least recently used evicted first.
// An unknown name gives an icon of empty (transparent) pixmaps. Interface thread only.
QIcon icon(const QString& name, const QString& colour = QString::fromLatin1(TEXT),
           const QString& disabled_colour = QString::fromLatin1(DISABLED));

// The names of the drawings, in table order (38).
QStringList icon_names();

// The size at which tool buttons show their icons: 20 x 20.
QSize icon_size();

}  // namespace orvane::theme
