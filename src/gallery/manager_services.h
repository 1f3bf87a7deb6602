#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "library/query_options.h"

class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class GalleryModel;

// What the library manager reaches of the window that opens it. Every function is set.
struct ManagerServices {
    // The catalogue as it is now: null until it has been opened, and when it cannot be.
    std::function<std::shared_ptr<const library::Library>()> catalogue;
    QThreadPool* pool = nullptr;    // the window's pool, which runs the manager's jobs
    GalleryModel* model = nullptr;  // the grid's model: its thumbnails and their cache
    std::function<bool()> busy;     // a scan or the catalogue's opening runs
    std::function<bool()> closing;  // the window is being shut down
    std::function<void(bool enabled)> set_sources_enabled;
    std::function<void(const QString& path)> reveal_in_folder;
    // The sources changed (one was forgotten); the catalogue's rows changed (photos trashed).
    std::function<void()> sources_changed;
    std::function<void()> catalogue_changed;
    // The filters of the grid as a query; false with the reason when they cannot be one.
    std::function<bool(library::QueryOptions& options, QString& problem)> current_filter;
};

}  // namespace orvane::gallery
