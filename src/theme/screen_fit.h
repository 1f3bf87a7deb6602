#pragma once

#include <QSize>

class QWidget;

namespace orvane::theme {

// Room kept free around a window for the title bar and borders the window manager adds.
inline constexpr QSize WINDOW_FRAME_ALLOWANCE{16, 48};

// `wanted` cut down, axis by axis, to the free area of a screen (`available`) less the frame
// allowance, and never below `minimum`. An empty area leaves `wanted`.
QSize fitted_size(QSize wanted, QSize available, QSize minimum = {});

// `window` resized to `wanted` fitted to the free area of the screen it opens on.
void fit_to_screen(QWidget* window, QSize wanted);

}  // namespace orvane::theme
