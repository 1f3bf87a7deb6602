#pragma once

#include <functional>

#include <QString>

#include "library/cancel_flag.h"
#include "library/sqlite_connection.h"

namespace orvane::library {

// The last step of a scan: takes the fingerprint (perceptual_hash) of every catalogued file that
// has none for its current size and time, from the cheapest small picture of it (the thumbnail
// stored in its EXIF block, else a reduced decode). The pictures are made on a few threads of its
// own; the rows are written on the caller's thread, one transaction per block of files, so a
// cancelled pass keeps what it wrote.
class FingerprintPass {
  public:
    // (files fingerprinted so far, files to fingerprint), after every block.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    FingerprintPass(Connection& db, CancelFlag cancel, Progress progress = {}, int threads = 4);
    // Returns how many files got a fingerprint row.
    qint64 run();

  private:
    Connection& db_;
    CancelFlag cancel_;
    Progress progress_;
    int threads_;
};

}  // namespace orvane::library
