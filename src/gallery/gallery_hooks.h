#pragma once

#include <functional>

#include <QString>

namespace orvane::gallery {

// How the gallery reaches the viewer that owns it: its settings store ("gallery_card_width",
// "slide_interval", "tags_write_to") and its slideshow timer. Empty hooks: defaults 220, 4 and
// "arquivo", nothing stored.
struct GalleryHooks {
    std::function<int(const QString& key)> read_int;
    std::function<QString(const QString& key)> read_text;
    std::function<void(const QString& key, int value)> write_int;
    std::function<void(int milliseconds)> set_slide_interval;
};

}  // namespace orvane::gallery
