#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QWidget;

namespace orvane::viewer {

class EmptyState;
class ImageCanvas;
class InfoPanel;
class Settings;
class ThumbStrip;
class TopBar;
class ViewerActions;
class ViewerState;
class WindowHooks;

// Lower-case extensions whose files can take a rotation or mirror written back into them.
inline const QSet<QString> SAVE_IN_PLACE{"avif", "bmp",  "heic", "heif", "jfif",
                                         "jpe",  "jpeg", "jpg",  "jxl",  "png",
                                         "qoi",  "tga",  "tif",  "tiff", "webp"};

// How the viewer presents itself around the image: maximising, full screen with hidden bars and a
// fading cursor, the slideshow, the title and counter, the visibility of the strip and panel, and
// the rule that enables the actions and top-bar controls by what is displayed.
class Presentation : public QObject {
    Q_OBJECT

  public:
    Presentation(ViewerState& state, WindowHooks& hooks, Settings& settings, ViewerActions& actions,
                 TopBar& topbar, ImageCanvas& canvas, ThumbStrip& strip, InfoPanel& info_panel,
                 EmptyState& empty, QWidget& window);

    void toggle_maximized();
    void toggle_fullscreen();
    // Esc: ends a slideshow (and the full screen it entered), then full screen.
    void escape();

    // Starts a slideshow (entering full screen when needed) or stops the running one.
    void toggle_slideshow();
    // leave: also leave the full screen that the slideshow entered.
    void stop_slideshow(bool leave = true);
    // Space during a slideshow: pauses or continues it, with a toast.
    void toggle_pause();
    bool slideshow() const { return slideshow_; }
    // Handler of slide_timer: the next slide, unless an animation has not finished its first loop.
    void slide_tick();
    // Seconds per slide; takes effect on the running slideshow too.
    void set_interval(int seconds);

    void update_title();
    // Enables the actions and controls for what is displayed, shows the empty state when there is
    // nothing, updates the title and applies the panel visibility.
    void update_ui_state();
    // Strip and information panel visibility from their actions; nothing in full screen.
    void update_panels();
    // Handlers of the panel actions: remember the choice, then apply it.
    void toggle_info(bool on);
    void toggle_thumbs(bool on);

    QTimer& slide_timer() { return slide_timer_; }
    QTimer& cursor_timer() { return cursor_timer_; }

  protected:
    // On the canvas: a mouse move in full screen shows a hidden cursor and restarts its timer.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void enter_fullscreen();
    void leave_fullscreen();
    void hide_cursor();

    ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ViewerActions& actions_;
    TopBar& topbar_;
    ImageCanvas& canvas_;
    ThumbStrip& strip_;
    InfoPanel& info_panel_;
    EmptyState& empty_;
    QWidget& window_;
    bool slideshow_ = false;
    bool was_max_ = false;         // maximised when full screen was entered
    bool slide_was_full_ = false;  // already in full screen when the slideshow started
    QTimer slide_timer_;           // repeating, slide_interval seconds
    QTimer cursor_timer_;          // single-shot, 2500 ms: hide the cursor in full screen
};

}  // namespace orvane::viewer
