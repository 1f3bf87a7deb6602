#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "viewer/loading/viewer_record.h"

namespace orvane::viewer {

// Carrier of worker results. Lives on the interface thread; workers emit from pool threads and
// every connection is queued, so the handlers run on the interface thread.
class ViewerSignals : public QObject {
    Q_OBJECT

  public:
    explicit ViewerSignals(QObject* parent = nullptr);

  signals:
    void loaded(const QString& path, orvane::viewer::RecordPtr record, int generation);
    // A null image stands for a page that could not be rendered.
    void page(const QString& path, int page, const QImage& image);
    // A null image stands for a thumbnail that could not be made.
    void thumb(const QString& path, const QImage& image, int generation);
    void update_ready(const QString& installer_path);
    void update_progress(qint64 received, qint64 total);
    void update_error(const QString& message);
};

}  // namespace orvane::viewer
