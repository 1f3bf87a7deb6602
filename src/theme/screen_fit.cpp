/*
 * Fits a window's requested size to the free area of its screen, falling back to the primary
 * screen, and then to no limit.
 */
#include "theme/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvane::theme {

QSize fitted_size(QSize wanted, QSize available, QSize minimum) {
    if (available.isEmpty()) return wanted;
    // Example: 1920x1040 free gives room 1904x992, so 2000x900 becomes 1904x900; a larger minimum
    // still wins.
    const QSize room = (available - WINDOW_FRAME_ALLOWANCE).expandedTo(QSize(1, 1));
    return wanted.boundedTo(room).expandedTo(minimum);
}

void fit_to_screen(QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    window->resize(fitted_size(wanted, available, window->minimumSize()));
}

}  // namespace orvane::theme
