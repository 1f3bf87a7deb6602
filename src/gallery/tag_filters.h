#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

#include "library/query_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class KeywordCompleter;
class Signals;

// The filters of the photos' tags, in the filter bar's panel "Classificação e câmera": minimum
// rating, rejected photos, keywords (any of, comma-separated, completed from the catalogue),
// camera, lens, and ranges of ISO and focal length. The cameras, lenses and keywords offered
// are read from the catalogue on the gallery's pool.
class TagFilters : public QWidget {
    Q_OBJECT

  public:
    explicit TagFilters(QWidget* parent = nullptr);

    // Sets the tag fields of `out`.
    void fill(library::QueryOptions& out) const;
    // Back to no tag filter, without signals.
    void clear();
    // Reads the values offered from `catalogue` on `pool`; an older reading's answer is dropped.
    void refresh_values(QThreadPool* pool, std::shared_ptr<const library::Library> catalogue);
    // What the boxes and the completer offer (also what a reading gives).
    void set_values(const QStringList& cameras, const QStringList& lenses,
                    const QStringList& keywords);

    QComboBox* rating = nullptr;
    QCheckBox* rejected = nullptr;
    QLineEdit* keywords = nullptr;
    QComboBox* camera = nullptr;
    QComboBox* lens = nullptr;
    QSpinBox* iso_min = nullptr;
    QSpinBox* iso_max = nullptr;
    QSpinBox* focal_min = nullptr;
    QSpinBox* focal_max = nullptr;

  signals:
    // A choice changed: ask now.
    void changed();
    // A text or number is being typed: ask after a pause.
    void edited();

  private:
    KeywordCompleter* completer_ = nullptr;
    Signals* values_signals_ = nullptr;
    int values_token_ = 0;
};

}  // namespace orvane::gallery
