#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "viewer/loading/viewer_record.h"

namespace orvane::viewer {

// What the viewer's parts share about the browsing in progress: the ordered list of files, the
// entry shown, the record on display, the page and frame shown of it and the watched folder.
// Every setter tells its change signal only when the value really changed.
class ViewerState : public QObject {
    Q_OBJECT

  public:
    explicit ViewerState(QObject* parent = nullptr) : QObject(parent) {}

    // The window is closing: late results and requests are ignored.
    bool closing() const { return closing_; }
    void set_closing() { closing_ = true; }

    // Ordered paths being browsed.
    const QStringList& files() const { return files_; }
    void set_files(const QStringList& files);
    // One entry replaced (a rename) or taken out (a deletion); i must be a valid entry.
    void set_file(int i, const QString& path);
    void remove_file(int i);
    // Current entry of files, -1 for none.
    int index() const { return index_; }
    void set_index(int index);
    // The entry of files at index, or an empty text.
    QString current_path() const;

    // The record on display (null before the first one and after the list emptied).
    const RecordPtr& current() const { return current_; }
    void set_current(RecordPtr record);
    // A record is shown and it decoded without error.
    bool image_present() const { return current_ && current_->ok(); }

    // Page shown of a multi-page document.
    int page_index() const { return page_index_; }
    void set_page_index(int page);
    // Frame shown of an animation, whether it plays, and the wraps from its last frame to the
    // first since it was displayed (the slideshow waits for one).
    int anim_index() const { return anim_index_; }
    void set_anim_index(int frame);
    bool anim_playing() const { return anim_playing_; }
    void set_anim_playing(bool playing);
    int anim_cycles() const { return anim_cycles_; }
    void set_anim_cycles(int cycles) { anim_cycles_ = cycles; }

    // Watched folder, empty for a loose list.
    const QString& folder() const { return folder_; }
    void set_folder(const QString& folder);

  signals:
    void filesChanged();
    void indexChanged(int index);
    void currentChanged();
    void pageChanged(int page);
    void frameChanged(int frame);
    void playingChanged(bool playing);
    void folderChanged(const QString& folder);

  private:
    bool closing_ = false;
    QStringList files_;
    int index_ = -1;
    RecordPtr current_;
    int page_index_ = 0;
    int anim_index_ = 0;
    bool anim_playing_ = false;
    int anim_cycles_ = 0;
    QString folder_;
};

}  // namespace orvane::viewer
