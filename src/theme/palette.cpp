/*
 * Looks background keys up in BACKGROUNDS by exact, case-sensitive comparison; an unknown key is
 * absent and its colour falls back to BG.
 */
#include "theme/palette.h"

namespace orvane::theme {

bool is_background(const QString& key) {
    for (const Background& b : BACKGROUNDS) {
        if (key == QLatin1String(b.key)) return true;
    }
    return false;
}

QColor background_colour(const QString& key) {
    for (const Background& b : BACKGROUNDS) {
        if (key == QLatin1String(b.key)) return QColor(QLatin1String(b.colour));
    }
    return QColor(QLatin1String(BG));
}

}  // namespace orvane::theme
