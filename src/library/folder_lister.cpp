/*
 * Walks one root depth first on its own thread and hands folder listings to the caller through a
 * queue bounded at QUEUE_CHUNKS, guarded by one mutex and one condition variable. The walking
 * thread fills chunks and blocks in push while the queue is full; the caller blocks in next until
 * a chunk arrives or done_ is set. Destruction sets closed_, which frees a blocked push and stops
 * the walk, then joins the thread. An exception from the walk is stored and rethrown by next once
 * the queue is empty.
 */
#include "library/folder_lister.h"

#include "base/log.h"
#include "base/platform_flags.h"
#include "decoders/format_registry.h"
#include "library/library_error.h"
#include "library/path_forms.h"
#include "library/program_folders.h"

namespace orvane::library {
namespace {

const app::Logger& log() {
    // Built once, on the first call.
    static const app::Logger logger(QStringLiteral("orvanephotos.library"));
    return logger;
}

}  // namespace

FolderLister::FolderLister(const QString& root, CancelFlag cancel) : cancel_(std::move(cancel)) {
    try {
        // The thread uses this object's members, which is why the destructor joins it before they
        // go away.
        thread_ = std::thread([this, root] {
            try {
                walk(root);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            // Set after a failure too, so that next stops waiting.
            done_ = true;
            changed_.notify_all();
        });
    } catch (const std::system_error& error) {
        // No thread could be started: the scan fails with the catalogue's own error.
        throw FileSystemError(QString::fromLocal8Bit(error.what()));
    }
}

FolderLister::~FolderLister() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

bool FolderLister::next(ListingChunk& chunk) {
    std::unique_lock lock(mutex_);
    // Wakes for a queued chunk or for the end of the walk.
    changed_.wait(lock, [this] { return !queue_.empty() || done_; });
    if (!queue_.empty()) {
        chunk = std::move(queue_.front());
        queue_.pop_front();
        // Wakes a push that may be waiting for room.
        changed_.notify_all();
        return true;
    }
    // The failure surfaces only after every queued chunk was handed out; exchange clears it, so a
    // later call just returns false.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return false;
}

bool FolderLister::push(ListingChunk&& chunk) {
    std::unique_lock lock(mutex_);
    // Waits for room in the queue or for the consumer to go away.
    changed_.wait(lock, [this] { return queue_.size() < QUEUE_CHUNKS || closed_; });
    if (closed_) return false;
    queue_.push_back(std::move(chunk));
    changed_.notify_all();
    return true;
}

void FolderLister::walk(const QString& root) {
    // Folders are taken from the back, so the last child pushed is listed next: depth first.
    std::vector<QString> stack{root};
    while (!stack.empty() && !cancelled()) {
        const QString folder = stack.back();
        stack.pop_back();
        list_folder(folder, stack);
        const std::lock_guard lock(mutex_);
        // Checked after each folder, so a destroyed lister stops even when list_folder returned
        // early.
        if (closed_) return;
    }
}

void FolderLister::list_folder(const QString& folder, std::vector<QString>& stack) {
    ListingChunk chunk;
    chunk.folder = folder;
    chunk.first = true;
    bool complete = true;
    // An open failure skips the loop below and is counted once the loop is done.
    DirectoryListing listing(folder);
    DirectoryEntry entry;
    while (!listing.open_error()) {
        if (cancelled()) {
            complete = false;
            break;
        }
        std::error_code error;
        if (!listing.next(entry, error)) {
            if (error) {
                ++chunk.errors;
                complete = false;
            }
            break;
        }
        if (entry.lossy_name) {
            // No stored path could lead back to it: passed over without counting an error, so
            // that the folder is still complete and its vanished files are still forgotten.
            log().warning(QStringLiteral("Nome fora do UTF-8 ignorado na pasta %1: %2")
                              .arg(folder, entry.name));
            continue;
        }
        EntryKind kind = entry.kind;
        if (entry.kind_unknown) {
            // The kind is read from the entry's own status, without following links; a failure
            // counts as an error and leaves the folder incomplete.
            FileStatus status;
            if (listing.status(entry.name, status)) {
                ++chunk.errors;
                complete = false;
                continue;
            }
            kind = status.kind;
        }
        if (kind == EntryKind::Link) continue;  // links and junctions are never followed
        if (kind == EntryKind::Directory) {
            // Compared case-folded, so a skipped name matches in any case.
            if (SKIP.contains(entry.name.toCaseFolded())) continue;
            try {
                // A FileSystemError from program_directory counts against this folder instead of
                // ending the walk; on Windows the child is pushed lower-cased, the canonical form
                // chunks carry.
                if (!program_directory(child_of(folder, entry.name), true))
                    stack.push_back(child_of(folder, IS_WIN ? entry.name.toLower() : entry.name));
            } catch (const FileSystemError&) {
                ++chunk.errors;
                complete = false;
            }
        } else if (kind == EntryKind::Regular && decoders::is_supported(entry.name)) {
            FileStatus status;
            // Read for every supported file, because the chunk needs its size and time, which the
            // listing does not give.
            if (listing.status(entry.name, status)) {
                ++chunk.errors;
                complete = false;
                continue;
            }
            // Replaced by something else since the listing: passed over like any other entry.
            if (status.kind != EntryKind::Regular) continue;
            // The key follows ListedFile's rule: lower-cased on Windows, unchanged elsewhere.
            const QByteArray key = (IS_WIN ? entry.name.toLower() : entry.name).toUtf8();
            ListedFile file{entry.name, key.toStdString(), status, {}, {}};
            const qsizetype dot = entry.name.lastIndexOf(u'.');
            // For "a.cr2" the candidates are "a.cr2.xmp" then "a.xmp"; with dot at 0, as in
            // ".jpg", there is only the first.
            for (const QString& sidecar :
                 {entry.name + QStringLiteral(".xmp"),
                  dot > 0 ? entry.name.left(dot) + QStringLiteral(".xmp") : QString()}) {
                if (sidecar.isEmpty()) continue;
                FileStatus sidecar_status;
                // status returns an error_code, so a false value means the status was read.
                if (!listing.status(sidecar, sidecar_status) &&
                    sidecar_status.kind == EntryKind::Regular) {
                    file.sidecar = sidecar;
                    file.sidecar_status = sidecar_status;
                    break;
                }
            }
            chunk.files.push_back(std::move(file));
            if (chunk.files.size() == CHUNK_FILES) {
                // A full chunk goes out at once; only the folder's first chunk has `first` set,
                // the ones after it start fresh. A refused push means the consumer has gone.
                if (!push(std::move(chunk))) return;
                chunk = ListingChunk();
                chunk.folder = folder;
            }
        }
    }
    if (listing.open_error()) {
        ++chunk.errors;
        complete = false;
    }
    chunk.last = true;
    chunk.complete = complete;
    // Every folder ends with one chunk marked `last`, even an empty one, so the consumer always
    // learns whether the folder was complete; walk checks closed_ afterwards.
    push(std::move(chunk));
}

}  // namespace orvane::library
