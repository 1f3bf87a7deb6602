#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class QThreadPool;
class QTimer;

namespace orvane::viewer {

class ImageCanvas;
class ImageLoader;
class Presentation;
class TopBar;
class ViewerSignals;
class ViewerState;
class WindowHooks;

// Pages, animation and the view commands that are more than plain canvas calls: paging through
// multi-page documents (rendered on the decode pool, a bounded set kept per record), animation
// playback with pause and frame stepping, Space, the zoom label and menu, rotation and mirroring.
class PagePlayer : public QObject {
    Q_OBJECT

  public:
    // Rendered pages kept per record besides page 0.
    static constexpr int PAGES_KEPT = 12;

    PagePlayer(ViewerState& state, WindowHooks& hooks, ImageCanvas& canvas, TopBar& topbar,
               Presentation& presentation, ImageLoader& loader, ViewerSignals& sig,
               QThreadPool& pool, QTimer& anim_timer, QTimer& loading_timer, QObject* parent);

    void go_page(int delta);
    // Handler of ViewerSignals::page; a null image is a page that could not be rendered.
    void on_page(const QString& path, int page, const QImage& image);
    void anim_tick();
    void toggle_anim();
    void frame_step(int delta);
    void space();
    // Handler of the canvas's zoomChanged: the zoom button's text.
    void on_zoom(double zoom);
    void zoom_to(double zoom);
    void rotate(int degrees);
    void flip(bool horizontal);

  private:
    bool animated_shown() const;
    int frame_duration(int frame) const;

    ViewerState& state_;
    WindowHooks& hooks_;
    ImageCanvas& canvas_;
    TopBar& topbar_;
    Presentation& presentation_;
    ImageLoader& loader_;
    ViewerSignals& sig_;
    QThreadPool& pool_;
    QTimer& anim_timer_;
    QTimer& loading_timer_;
};

// The zoom as a percentage: no decimals from 0.1 up, one below, halves to even ("10.0%", "10%").
QString zoom_label(double zoom);

}  // namespace orvane::viewer
