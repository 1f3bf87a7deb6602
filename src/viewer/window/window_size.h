#pragma once

#include <QSize>

namespace orvane::viewer {

// The viewer window's size at its first start.
inline constexpr QSize FIRST_WINDOW_SIZE{1280, 820};

// The first-start size where it fits in the screen's free area (`available`), otherwise cut down
// to that area on the axis that does not fit. An empty area leaves the first-start size.
QSize initial_window_size(QSize available);

}  // namespace orvane::viewer
