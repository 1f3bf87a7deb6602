/*
 * Decides which file list the viewer shows and keeps it in line with the folder, the settings and
 * the decode cache. Opening paths scans and sorts folders, and set_folder then swaps the watched
 * folder, the state's list and the strip, in that order. rescan compares a fresh scan and the
 * cached files' stamps with what is shown, drops stale cache entries and keeps the current image
 * selected when it is still listed. Sort order and recent entries are read from and written to the
 * settings under "sort_key", "sort_desc" and "recent".
 */
#include "viewer/browsing/navigator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include "decoders/format_registry.h"
#include "settings/settings.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/loading/image_loader.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"

namespace orvane::viewer {

namespace {
constexpr int RECENT_MAX = 15;
}

// Parented to the window, so Qt destroys it with the window. The references it keeps must outlive
// it.
Navigator::Navigator(ViewerState& state, WindowHooks& hooks, Settings& settings,
                     ImageLoader& loader, QFileSystemWatcher& watcher, QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      loader_(loader),
      watcher_(watcher),
      window_(window) {}

QStringList Navigator::sorted(const QStringList& files) const {
    return sorted_files(files, settings_.get_string(QStringLiteral("sort_key")),
                        settings_.get_bool(QStringLiteral("sort_desc")));
}

QStringList Navigator::scan(const QString& folder) const {
    return sorted(list_images(folder));
}

// Empty and nonexistent paths are dropped first. A single survivor goes through open_path, which
// also sets the folder and adds a recent entry.
void Navigator::open_paths(const QStringList& paths) {
    QStringList existing;
    for (const QString& p : paths) {
        if (p.isEmpty()) continue;
        const QString abs = normalized_path(p);
        if (QFileInfo::exists(abs)) existing.append(abs);
    }
    if (existing.isEmpty()) return;
    if (existing.size() == 1) {
        open_path(existing.first());
        return;
    }
    QStringList list;
    for (const QString& p : existing)
        if (!QFileInfo(p).isDir()) list.append(p);
    // Files come first, then each folder's scanned images, so a file that also lies in a chosen
    // folder keeps its first place before deduplication.
    for (const QString& p : existing)
        if (QFileInfo(p).isDir()) list.append(scan(p));
    QStringList unique;
    QSet<QString> seen;
    for (const QString& p : list) {
        if (seen.contains(p)) continue;
        seen.insert(p);
        unique.append(p);
    }
    // The empty folder means no directory is watched and no recent entry is made for a mixed
    // selection.
    set_folder(QString(), sorted(unique), 0);
}

void Navigator::open_path(const QString& path) {
    const QString abs = normalized_path(path);
    if (abs.isEmpty()) return;
    if (QFileInfo(abs).isDir()) {
        const QStringList list = scan(abs);
        // An empty folder leaves the current list unchanged and only shows a message.
        if (list.isEmpty()) {
            hooks_.show_toast(QStringLiteral("Nenhuma imagem nesta pasta"));
            return;
        }
        set_folder(abs, list, 0);
        add_recent(abs);
        return;
    }
    const QString parent = QFileInfo(abs).absolutePath();
    QStringList list = scan(parent);
    // A file the scan left out, such as an unsupported extension, is inserted and re-sorted so
    // that it can still be shown.
    if (!list.contains(abs)) {
        list.append(abs);
        list = sorted(list);
    }
    set_folder(parent, list, int(list.indexOf(abs)));
    add_recent(abs);
}

void Navigator::set_folder(const QString& folder, const QStringList& files, int index) {
    // Pending requests of the old list are forgotten before the state changes.
    loader_.forget_requests();
    // Stops watching the previous folder before the new one is watched.
    if (!state_.folder().isEmpty()) watcher_.removePath(state_.folder());
    state_.set_folder(folder);
    if (!folder.isEmpty()) watcher_.addPath(folder);
    state_.set_files(files);
    hooks_.rebuild_strip();
    hooks_.go(index);
}

void Navigator::rescan() {
    if (state_.folder().isEmpty()) return;
    // A folder that was deleted and made again is no longer watched: watch it anew.
    if (!watcher_.directories().contains(state_.folder()) && QFileInfo(state_.folder()).isDir())
        watcher_.addPath(state_.folder());
    const QStringList list = scan(state_.folder());

    DecodeCache& cache = loader_.cache;
    QSet<QString> changed;
    // An entry whose stored stamp no longer matches the file on disk, for example after an edit,
    // is marked as changed and evicted.
    for (const QString& path : cache.paths()) {
        const RecordPtr record = cache.peek(path);
        if (record && record->source_stamp != file_stamp(path)) changed.insert(path);
    }
    for (const QString& path : changed) cache.remove(path);
    // Nothing else is done when the scan matches the shown list and no cached image went stale.
    if (list == state_.files() && changed.isEmpty()) return;

    const int old_index = state_.index();
    const QString current = state_.current_path();
    state_.set_files(list);
    const QSet<QString> listed(list.begin(), list.end());
    // Cache entries for files that are no longer listed are dropped too.
    for (const QString& path : cache.paths())
        if (!listed.contains(path)) cache.remove(path);
    hooks_.rebuild_strip();

    if (list.isEmpty()) {
        loader_.show_empty();
    } else if (!current.isEmpty() && listed.contains(current)) {
        state_.set_index(int(list.indexOf(current)));
        // Clearing the current image makes go() show the current file again instead of the stale
        // decode.
        if (changed.contains(current)) {
            state_.set_current(nullptr);
            hooks_.go(state_.index());
        }
        hooks_.sync_strip();
        hooks_.update_ui_state();
    } else if (old_index >= 0) {
        // The old position is clamped to the new list: index 5 in a list that shrank to 3 goes to
        // 2.
        hooks_.go(std::min(old_index, int(list.size()) - 1));
    } else {
        // No previous selection: the list is updated but stays unselected.
        state_.set_index(-1);
        hooks_.update_ui_state();
    }
}

// A missing argument keeps that setting. Only a non-empty list is re-sorted, and the current file
// keeps its selection.
void Navigator::set_sort(std::optional<QString> key, std::optional<bool> descending) {
    if (key) settings_.set(QStringLiteral("sort_key"), *key);
    if (descending) settings_.set(QStringLiteral("sort_desc"), *descending);
    if (state_.files().isEmpty()) return;
    const QString current = state_.current_path();
    state_.set_files(sorted(state_.files()));
    hooks_.rebuild_strip();
    if (!current.isEmpty() && state_.files().contains(current)) {
        state_.set_index(int(state_.files().indexOf(current)));
        hooks_.sync_strip();
        hooks_.update_ui_state();
    }
}

// Most recent first, without duplicates, capped at RECENT_MAX: reopening an entry moves it to the
// front.
void Navigator::add_recent(const QString& path) {
    QStringList recent = settings_.get_list(QStringLiteral("recent"));
    recent.removeAll(path);
    recent.prepend(path);
    QVariantList stored;
    for (const QString& p : recent.mid(0, RECENT_MAX)) stored.append(p);
    settings_.set(QStringLiteral("recent"), stored);
}

QString Navigator::dialog_start() const {
    if (!state_.folder().isEmpty()) return state_.folder();
    // With no folder open, dialogs start in the home folder's "Pictures".
    return QDir::home().filePath(QStringLiteral("Pictures"));
}

void Navigator::open_dialog() {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        &window_, QStringLiteral("Abrir imagem"), dialog_start(), decoders::dialog_filter());
    if (!chosen.isEmpty()) open_paths(chosen);
}

void Navigator::open_folder_dialog() {
    const QString chosen = QFileDialog::getExistingDirectory(
        &window_, QStringLiteral("Abrir pasta de fotos"), dialog_start());
    if (!chosen.isEmpty()) open_path(chosen);
}

}  // namespace orvane::viewer
