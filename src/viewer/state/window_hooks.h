#pragma once

#include <QString>

#include "viewer/loading/viewer_record.h"

namespace orvane::viewer {

// What the viewer's parts ask of the window that wires them: moving through the list, the
// short notice, and keeping bars, strip and panel consistent after a change of list, index,
// record, page, frame or transform. The window implements it; the parts never see the window.
class WindowHooks {
  public:
    virtual ~WindowHooks() = default;

    // Default arguments here and in the window agree.
    virtual void go(int i, int direction = 1) = 0;
    virtual void step(int delta) = 0;
    virtual void open_path(const QString& path) = 0;
    virtual void show_toast(const QString& text, int ms = 1400) = 0;

    virtual void update_ui_state() = 0;
    // A new strip generation: every entry a placeholder, every thumbnail asked again.
    virtual void rebuild_strip() = 0;
    virtual void sync_strip() = 0;
    virtual void fill_info(const RecordPtr& record) = 0;
    virtual void position_overlays() = 0;
    virtual void refresh_recent() = 0;
    // The first frame of the window is on the screen (false until then).
    virtual bool first_frame_shown() const = 0;
};

}  // namespace orvane::viewer
