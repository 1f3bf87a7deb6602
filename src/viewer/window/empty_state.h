#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace orvane::viewer {

// What the canvas shows before any image: the logo, the hint, the open buttons, the library
// button and the recent files. A translucent child of the canvas, kept covering it.
class EmptyState : public QWidget {
    Q_OBJECT

  public:
    static constexpr int RECENT_SHOWN = 6;

    explicit EmptyState(QWidget* canvas);

    QVBoxLayout* recent_box = nullptr;

    // Rebuilds the recent-files box from entries: those that still exist, the first six.
    void refresh_recent(const QStringList& entries);

  signals:
    void openFilesRequested();
    void openFolderRequested();
    void libraryRequested();
    void recentRequested(const QString& path);
};

}  // namespace orvane::viewer
