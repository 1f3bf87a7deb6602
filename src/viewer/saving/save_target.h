#pragma once

#include <QString>

namespace orvane::viewer {

// What "save as" writes: the path (the chosen name, plus the format's extension when it has
// none) and the encoder format, from the chosen name and the chosen filter text.
struct SaveTarget {
    QString path;
    QString format;
};
SaveTarget choose_save_target(const QString& chosen_path, const QString& chosen_filter);
// "JPEG (*.jpg);;PNG (*.png);;..."
QString save_filters();

}  // namespace orvane::viewer
