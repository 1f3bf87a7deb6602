// The library manager's door into the library window: what it may reach, handed over as
// ManagerServices, so that it needs nothing of the window itself.
#include "gallery/filter_bar.h"
#include "gallery/gallery.h"
#include "gallery/library_manager.h"
#include "gallery/scan_control.h"

namespace orvane::gallery {

void Gallery::manage_library() {
    initial_import_handled = true;
    if (!manager) {
        ManagerServices services;
        services.catalogue = [this] { return library; };
        services.pool = pool;
        services.model = model;
        services.busy = [this] { return busy(); };
        services.closing = [this] { return closing; };
        services.set_sources_enabled = [this](bool enabled) { scan->set_sources_enabled(enabled); };
        services.reveal_in_folder = [this](const QString& path) { reveal_in_folder(path); };
        services.sources_changed = [this] { sources_changed(); };
        services.catalogue_changed = [this] { load(); };
        services.current_filter = [this](library::QueryOptions& options, QString& problem) {
            return filters->options(0, options, problem);
        };
        manager = new LibraryManager(std::move(services), this);
    }
    manager->refresh();
    manager->show();
    manager->raise();
}

}  // namespace orvane::gallery
