/*
 * Picks the first-start window size, clipped to the screen's free area.
 */
#include "viewer/window/window_size.h"

namespace orvane::viewer {

QSize initial_window_size(QSize available) {
    if (available.isEmpty()) return FIRST_WINDOW_SIZE;
    return FIRST_WINDOW_SIZE.boundedTo(available);
}

}  // namespace orvane::viewer
