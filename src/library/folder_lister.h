#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "library/cancel_flag.h"
#include "library/file_system.h"

namespace orvane::library {

// A supported regular file of a listed folder, with its status read without following links.
struct ListedFile {
    QString name;
    // The last part of the file's canonical path (the name, lower-cased on Windows) in UTF-8, as
    // the catalogue stores it: the key of the file's row among the rows of its folder.
    std::string key;
    FileStatus status;
    // The photo's XMP sidecar in the same folder: NAME.EXT.xmp, else NAME.xmp (the first names
    // this file alone where a RAW and a JPEG share a name). Empty when there is none.
    QString sidecar;
    FileStatus sidecar_status{};
};

// A piece of one folder's listing. A folder comes in one or more chunks in listing order: the
// first has `first` set, the last has `last` set and tells whether every entry was handled.
struct ListingChunk {
    QString folder;  // canonical form
    bool first = false;
    bool last = false;
    bool complete = true;  // meaningful in the last chunk
    qint64 errors = 0;     // errors met while listing the entries of this chunk
    std::vector<ListedFile> files;
};

// Walks one root depth first on a thread of its own, never following links and passing over
// skipped and program folders, and hands the listings over in chunks, so that the file system is
// read while the caller writes the catalogue. The queue between the two is bounded. The walk stops
// when the cancel flag is set or the lister is destroyed.
class FolderLister {
  public:
    FolderLister(const QString& root, CancelFlag cancel);
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // Waits for the next chunk; false when the walk is over. A failure of the walking thread
    // other than a file-system error is thrown here.
    bool next(ListingChunk& chunk);

    // Files per chunk, and chunks the queue holds before the walk waits.
    static constexpr std::size_t CHUNK_FILES = 512;
    static constexpr std::size_t QUEUE_CHUNKS = 32;

  private:
    void walk(const QString& root);
    void list_folder(const QString& folder, std::vector<QString>& stack);
    // Queues a chunk; false when the consumer has gone.
    bool push(ListingChunk&& chunk);
    bool cancelled() const { return is_cancelled(cancel_); }

    CancelFlag cancel_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ListingChunk> queue_;
    bool done_ = false;    // the walk has ended
    bool closed_ = false;  // the consumer has gone
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace orvane::library
