#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QWidget;

namespace orvane::viewer {

class ImageLoader;
class Settings;
class ViewerState;
class WindowHooks;

// Which images the viewer steps through and in which order: opening files and folders, the
// watched folder and its rescans, the sort order and the recent list. The list itself is part of
// the shared state (files, index, folder).
class Navigator : public QObject {
    Q_OBJECT

  public:
    Navigator(ViewerState& state, WindowHooks& hooks, Settings& settings, ImageLoader& loader,
              QFileSystemWatcher& watcher, QWidget& window);

    // What the command line, the single-instance channel or a drop delivers.
    void open_paths(const QStringList& paths);
    // One file (listed with its folder) or one folder.
    void open_path(const QString& path);
    void open_dialog();
    void open_folder_dialog();

    // The sorted list of supported images in folder.
    QStringList scan(const QString& folder) const;
    // files in the stored order.
    QStringList sorted(const QStringList& files) const;
    // Replaces the list: forgets requests on their way, watches folder (empty: nothing), goes to
    // index.
    void set_folder(const QString& folder, const QStringList& files, int index);
    // Picks up changes of the watched folder without losing the current image.
    void rescan();
    // Stores the order (either part may be absent) and re-sorts, keeping the current image.
    void set_sort(std::optional<QString> key, std::optional<bool> descending);
    // Puts path at the front of the recent list (at most 15, no duplicates).
    void add_recent(const QString& path);

  private:
    QString dialog_start() const;

    ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ImageLoader& loader_;
    QFileSystemWatcher& watcher_;
    QWidget& window_;
};

}  // namespace orvane::viewer
