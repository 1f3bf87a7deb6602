/*
 * Setters of the shared browsing state. Each one compares with the stored value and emits its
 * signal only on a change, so listeners can react without loops. remove_file always emits, since a
 * removal always changes the list.
 */
#include "viewer/state/viewer_state.h"

namespace orvane::viewer {

void ViewerState::set_files(const QStringList& files) {
    if (files == files_) return;
    files_ = files;
    emit filesChanged();
}

void ViewerState::set_file(int i, const QString& path) {
    // i is not range-checked here, so callers must pass an existing entry.
    if (files_[i] == path) return;
    files_[i] = path;
    emit filesChanged();
}

void ViewerState::remove_file(int i) {
    // index_ is not adjusted, so after a removal the caller must set the index again.
    files_.removeAt(i);
    emit filesChanged();
}

void ViewerState::set_index(int index) {
    if (index == index_) return;
    index_ = index;
    emit indexChanged(index);
}

QString ViewerState::current_path() const {
    // The bounds check yields an empty text for −1 and for an index left past the end after a
    // removal.
    return index_ >= 0 && index_ < files_.size() ? files_[index_] : QString();
}

void ViewerState::set_current(RecordPtr record) {
    // Compares pointers, not contents: setting the same record again emits nothing.
    if (record == current_) return;
    current_ = std::move(record);
    emit currentChanged();
}

void ViewerState::set_page_index(int page) {
    if (page == page_index_) return;
    page_index_ = page;
    emit pageChanged(page);
}

void ViewerState::set_anim_index(int frame) {
    if (frame == anim_index_) return;
    anim_index_ = frame;
    emit frameChanged(frame);
}

void ViewerState::set_anim_playing(bool playing) {
    if (playing == anim_playing_) return;
    anim_playing_ = playing;
    emit playingChanged(playing);
}

void ViewerState::set_folder(const QString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    emit folderChanged(folder);
}

}  // namespace orvane::viewer
