/*
 * Fills in fingerprints that are missing or were taken from another version of a file. run first
 * compares the catalogue's change count with the one noted after the last full pass and returns 0
 * when they match. Otherwise it reads every row lacking a current fingerprint and works through
 * them in blocks: a pool of threads computes a block's hashes, then the calling thread writes that
 * block in one transaction. The change count is noted only when the pass was not cancelled, so a
 * cancelled pass runs again next time.
 */
#include "library/fingerprint_pass.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "decoders/codec_module.h"
#include "library/fingerprint_schema.h"
#include "library/perceptual_hash.h"

namespace orvane::library {
namespace {

struct Pending {
    QString path;
    qint64 size = 0;
    qint64 mtime = 0;
    // Left empty when no picture could be had; such a row is still written, with NULL fingerprint
    // columns.
    std::optional<std::uint64_t> hash;
};

// Files fingerprinted between two writes.
constexpr std::size_t BLOCK = 500;

}  // namespace

FingerprintPass::FingerprintPass(Connection& db, CancelFlag cancel, Progress progress, int threads)
    : db_(db),
      cancel_(std::move(cancel)),
      progress_(std::move(progress)),
      threads_(std::max(1, threads)) {}

qint64 FingerprintPass::run() {
    // Nothing changed since a pass went through every row: every fingerprint is current.
    qint64 changes = 0;
    {
        Statement count = db_.prepare("SELECT count FROM image_changes");
        // With no row, the change count stays 0.
        if (count.step()) changes = count.integer(0);
        Statement done = db_.prepare("SELECT changes FROM image_hash_state");
        // An empty image_hash_state gives no row, so the pass goes on.
        if (done.step() && done.integer(0) == changes) return 0;
    }
    std::vector<Pending> pending;
    {
        Statement select = db_.prepare(ROWS_WITHOUT_FINGERPRINT);
        while (select.step())
            pending.push_back({select.text(0), select.integer(1), select.integer(2), {}});
    }
    Statement write = db_.prepare(WRITE_FINGERPRINT);
    qint64 written = 0;
    const decoders::CodecModule& codecs = decoders::codec_module();
    for (std::size_t first = 0; first < pending.size(); first += BLOCK) {
        if (is_cancelled(cancel_)) break;
        const std::size_t last = std::min(pending.size(), first + BLOCK);
        std::atomic<std::size_t> next{first};
        auto work = [&] {
            // `next` is shared by the workers: each index is taken by exactly one thread, so no
            // two threads write the same pending[i].
            for (std::size_t i = next++; i < last && !is_cancelled(cancel_); i = next++) {
                pending[i].hash =
                    perceptual_hash(codecs.comparison_picture(pending[i].path, HASH_PICTURE_SIDE));
            }
        };
        std::vector<std::thread> pool;
        // Never more workers than files in the block: 3 files with 4 threads start 3 workers.
        const int workers = static_cast<int>(std::min<std::size_t>(threads_, last - first));
        for (int t = 0; t < workers; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
        // A block hashed under cancellation may have unset hashes, which would be written as NULL,
        // so it is dropped rather than written.
        if (is_cancelled(cancel_)) break;
        db_.begin_write();
        for (std::size_t i = first; i < last; ++i) {
            const Pending& row = pending[i];
            write.bind(1, row.path).bind(2, row.size).bind(3, row.mtime);
            if (row.hash) {
                write.bind(4, static_cast<qint64>(*row.hash));
                for (int p = 0; p < 4; ++p)
                    write.bind(5 + p, static_cast<qint64>((*row.hash >> (16 * p)) & 0xffff));
            } else {
                for (int column = 4; column <= 8; ++column) write.bind(column, QVariant());
            }
            // WRITE_FINGERPRINT writes nothing when the image row no longer has this size and
            // time.
            write.run();
        }
        db_.commit();
        // Counts every row of the block, including those the conditional insert skipped.
        written += static_cast<qint64>(last - first);
        if (progress_) progress_(written, static_cast<qint64>(pending.size()));
    }
    if (!is_cancelled(cancel_)) {
        db_.begin_write();
        // The state table is kept to a single row by emptying it before the insert.
        db_.execute("DELETE FROM image_hash_state");
        Statement note = db_.prepare("INSERT INTO image_hash_state VALUES(?)");
        note.bind(1, changes);
        note.run();
        db_.commit();
    }
    return written;
}

}  // namespace orvane::library
