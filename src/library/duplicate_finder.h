#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "library/cancel_flag.h"
#include "library/duplicate_result.h"
#include "library/library.h"

namespace orvane::library {

// Blocks in which contents are read and hashed.
inline constexpr qint64 HASH_BLOCK_SIZE = 1048576;
// Progress is reported at most this often, and always for the last candidate.
inline constexpr std::chrono::milliseconds DUPLICATE_PROGRESS_INTERVAL{100};

// One search of Library::find_duplicates: catalogued files that share a size are compared by
// their SHA-256 digests. Reads files, never changes one.
class DuplicateFinder {
  public:
    DuplicateFinder(const Library& library, CancelFlag cancel, DuplicateProgress progress);
    DuplicateResult run();

  private:
    struct Candidate {
        QString path;
        qint64 size;
        qint64 mtime;
    };
    // The lower-case hexadecimal digest, or nothing when the file could not be read or the
    // search was cancelled while reading (`failed` tells which).
    std::optional<QString> digest(const Candidate& candidate, bool& failed) const;

    const Library& library_;
    CancelFlag cancel_;
    DuplicateProgress progress_;
};

}  // namespace orvane::library
