#include "viewer/browsing/navigator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include "decoders/format_registry.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"
#include "settings/settings.h"

namespace orvane::viewer {

namespace {
constexpr int RECENT_MAX = 15;
}

Navigator::Navigator(MainWindow& window) : QObject(&window), w_(window) {}

QStringList Navigator::sorted(const QStringList& files) const {
    return sorted_files(files, w_.s->get_string(QStringLiteral("sort_key")),
                        w_.s->get_bool(QStringLiteral("sort_desc")));
}

QStringList Navigator::scan(const QString& folder) const {
    return sorted(list_images(folder));
}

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
    for (const QString& p : existing)
        if (QFileInfo(p).isDir()) list.append(scan(p));
    QStringList unique;
    QSet<QString> seen;
    for (const QString& p : list) {
        if (seen.contains(p)) continue;
        seen.insert(p);
        unique.append(p);
    }
    set_folder(QString(), sorted(unique), 0);
}

void Navigator::open_path(const QString& path) {
    const QString abs = normalized_path(path);
    if (abs.isEmpty()) return;
    if (QFileInfo(abs).isDir()) {
        const QStringList list = scan(abs);
        if (list.isEmpty()) {
            w_.show_toast(QStringLiteral("Nenhuma imagem nesta pasta"));
            return;
        }
        set_folder(abs, list, 0);
        add_recent(abs);
        return;
    }
    const QString parent = QFileInfo(abs).absolutePath();
    QStringList list = scan(parent);
    if (!list.contains(abs)) {
        list.append(abs);
        list = sorted(list);
    }
    set_folder(parent, list, int(list.indexOf(abs)));
    add_recent(abs);
}

void Navigator::set_folder(const QString& folder, const QStringList& files, int index) {
    w_.loader->forget_requests();
    if (!w_.folder.isEmpty()) w_.watcher->removePath(w_.folder);
    w_.folder = folder;
    if (!folder.isEmpty()) w_.watcher->addPath(folder);
    w_.files = files;
    w_.rebuild_strip();
    w_.go(index);
}

void Navigator::rescan() {
    if (w_.folder.isEmpty()) return;
    // A folder that was deleted and made again is no longer watched: watch it anew.
    if (!w_.watcher->directories().contains(w_.folder) && QFileInfo(w_.folder).isDir())
        w_.watcher->addPath(w_.folder);
    const QStringList list = scan(w_.folder);

    DecodeCache& cache = w_.loader->cache;
    QSet<QString> changed;
    for (const QString& path : cache.paths()) {
        const RecordPtr record = cache.peek(path);
        if (record && record->source_stamp != file_stamp(path)) changed.insert(path);
    }
    for (const QString& path : changed) cache.remove(path);
    if (list == w_.files && changed.isEmpty()) return;

    const int old_index = w_.index;
    const QString current = w_.current_path();
    w_.files = list;
    const QSet<QString> listed(list.begin(), list.end());
    for (const QString& path : cache.paths())
        if (!listed.contains(path)) cache.remove(path);
    w_.rebuild_strip();

    if (list.isEmpty()) {
        w_.loader->show_empty();
    } else if (!current.isEmpty() && listed.contains(current)) {
        w_.index = int(list.indexOf(current));
        if (changed.contains(current)) {
            w_.current.reset();
            w_.go(w_.index);
        }
        w_.sync_strip();
        w_.update_ui_state();
    } else if (old_index >= 0) {
        w_.go(std::min(old_index, int(list.size()) - 1));
    } else {
        w_.index = -1;
        w_.update_ui_state();
    }
}

void Navigator::set_sort(std::optional<QString> key, std::optional<bool> descending) {
    if (key) w_.s->set(QStringLiteral("sort_key"), *key);
    if (descending) w_.s->set(QStringLiteral("sort_desc"), *descending);
    if (w_.files.isEmpty()) return;
    const QString current = w_.current_path();
    w_.files = sorted(w_.files);
    w_.rebuild_strip();
    if (!current.isEmpty() && w_.files.contains(current)) {
        w_.index = int(w_.files.indexOf(current));
        w_.sync_strip();
        w_.update_ui_state();
    }
}

void Navigator::add_recent(const QString& path) {
    QStringList recent = w_.s->get_list(QStringLiteral("recent"));
    recent.removeAll(path);
    recent.prepend(path);
    QVariantList stored;
    for (const QString& p : recent.mid(0, RECENT_MAX)) stored.append(p);
    w_.s->set(QStringLiteral("recent"), stored);
}

QString Navigator::dialog_start() const {
    if (!w_.folder.isEmpty()) return w_.folder;
    return QDir::home().filePath(QStringLiteral("Pictures"));
}

void Navigator::open_dialog() {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        &w_, QStringLiteral("Abrir imagem"), dialog_start(), decoders::dialog_filter());
    if (!chosen.isEmpty()) open_paths(chosen);
}

void Navigator::open_folder_dialog() {
    const QString chosen = QFileDialog::getExistingDirectory(
        &w_, QStringLiteral("Abrir pasta de fotos"), dialog_start());
    if (!chosen.isEmpty()) open_path(chosen);
}

}  // namespace orvane::viewer
