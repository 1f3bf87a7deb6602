#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

#include <optional>

#include <QtGlobal>

namespace orvane::library {

// What the catalogue holds of the files of one folder, found by the last part of each file's
// path (UTF-8, as stored).
//
// Rows are added in the order in which the catalogue stores them, which is usually the order in
// which their files were first listed. A rescan usually lists a folder in that same order, so a
// lookup first tries the row after the one found last and builds a hash table only when that
// guess fails.
class FolderRows {
  public:
    struct Row {
        qint64 size = 0;
        qint64 mtime = 0;
        bool metadata_read = false;
        bool tags_read = false;
        std::optional<qint64> sidecar_size;  // of the sidecar read with the file, if one was
        std::optional<qint64> sidecar_mtime;
        QString name;  // filled only where it may differ from the key (Windows folds case)
    };

    void clear();
    // Adds a row; every row is added before the first lookup.
    void add(std::string_view key, Row row);
    // The row of `key`, or null.
    const Row* find(std::string_view key);
    std::size_t size() const { return rows_.size(); }

  private:
    std::string_view key_of(std::size_t index) const;

    struct Entry {
        std::size_t offset;  // of the key in keys_
        std::size_t length;
        Row row;
    };
    std::string keys_;  // every key, one after the other
    std::vector<Entry> rows_;
    std::size_t guess_ = 0;
    std::unordered_map<std::string_view, std::size_t> index_;  // empty until a guess fails
};

}  // namespace orvane::library
