#pragma once

#include <functional>

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>

namespace orvane::bench {

// Counts the paint events of the widget it is installed on as an event filter.
class PaintProbe : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A photo-like test image (gradients and a grid) of the given size.
QImage photo(int width, int height);
// Writes a photo of width x height as dir/source.jpg and count hard links to it in dir/folder,
// named prefix + a zero-padded number + ".jpg". Returns dir/folder, or an empty text on failure.
QString photo_folder(const QString& dir, int width, int height, int count, const QString& prefix);
// Runs the event loop until done() holds or ms pass; true when it held.
bool wait_until(const std::function<bool()>& done, int ms);
// Peak resident memory of this process in MiB (VmHWM).
double peak_rss_mib();
// Resident memory of this process now in MiB (VmRSS).
double rss_mib();
// The anonymous part of it (heaps and private mappings, no mapped files) in MiB (RssAnon).
double anon_rss_mib();
// Milliseconds with a fraction since an arbitrary start.
double now_ms();

}  // namespace orvane::bench
