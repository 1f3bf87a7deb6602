/*
 * Keeps one folder's keys end to end in a single string, each row holding its key's offset and
 * length. find first tries the row after the last hit, then falls back to a hash table of views
 * into that string, built on first need. add empties the table, because appending can move the
 * string's storage.
 */
#include "library/folder_rows.h"

namespace orvane::library {

void FolderRows::clear() {
    keys_.clear();
    rows_.clear();
    index_.clear();
    guess_ = 0;
}

void FolderRows::add(std::string_view key, Row row) {
    index_.clear();  // views into keys_ would not survive its growth
    rows_.push_back(Entry{keys_.size(), key.size(), std::move(row)});
    keys_.append(key);
}

std::string_view FolderRows::key_of(std::size_t index) const {
    const Entry& entry = rows_[index];
    return std::string_view(keys_).substr(entry.offset, entry.length);
}

const FolderRows::Row* FolderRows::find(std::string_view key) {
    std::size_t found;
    if (guess_ < rows_.size() && key_of(guess_) == key) {
        found = guess_;
    } else {
        if (index_.empty()) {
            index_.reserve(rows_.size());
            for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(key_of(i), i);
        }
        const auto hit = index_.find(key);
        if (hit == index_.end()) return nullptr;
        found = hit->second;
    }
    // Rows a, b, c looked up in that order are each found by the guess, so no table is ever built.
    guess_ = found + 1;
    return &rows_[found].row;
}

}  // namespace orvane::library
