#pragma once

#include <array>
#include <utility>

#include <QString>

namespace orvane::dialogs {

// Where ratings and keywords are written ("tags_write_to"), with their labels in the settings
// dialog; the first is the default.
inline const std::array<std::pair<QString, QString>, 2> TAG_TARGET_LABELS{{
    {QStringLiteral("arquivo"), QStringLiteral("no arquivo")},
    {QStringLiteral("xmp"), QStringLiteral("arquivo .xmp ao lado")},
}};

}  // namespace orvane::dialogs
