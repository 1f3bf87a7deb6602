/*
 * Finds catalogued files with identical contents. It selects the files whose nonzero size another
 * row shares, hashes each one in blocks, and groups the paths by size and digest. Each file is
 * checked against its catalogued size and time before hashing and again after, so a file that
 * changed counts as an error instead of joining a group. Hard links to a file already hashed are
 * skipped.
 */
#include "library/duplicate_finder.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QFile>

#include "base/regular_file.h"

#include "library/file_system.h"
#include "library/sha256.h"

namespace orvane::library {

DuplicateFinder::DuplicateFinder(const Library& library, CancelFlag cancel,
                                 DuplicateProgress progress)
    : library_(library), cancel_(std::move(cancel)), progress_(std::move(progress)) {}

std::optional<QString> DuplicateFinder::digest(const Candidate& candidate, bool& failed) const {
    failed = false;
    QFile file;
    if (!app::open_regular_file(candidate.path, file,
                                QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failed = true;
        return std::nullopt;
    }
    Sha256 hash;
    QByteArray block(HASH_BLOCK_SIZE, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // Polled per block so that a large file does not delay cancellation; this path returns
        // nothing with failed still false.
        if (is_cancelled(cancel_)) return std::nullopt;
        const qint64 read = file.read(block.data(), HASH_BLOCK_SIZE);
        if (read < 0) {
            failed = true;
            return std::nullopt;
        }
        if (read == 0) break;
        total += read;
        // More bytes than the file had: it is growing while being compared.
        if (total > candidate.size) {
            failed = true;
            return std::nullopt;
        }
        hash.add(QByteArrayView(block.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

DuplicateResult DuplicateFinder::run() {
    std::vector<Candidate> candidates;
    {
        // The connection lives only in this block and is released before the slow hashing starts.
        Connection db = library_.connect();
        Statement select = db.prepare(
            "SELECT path,size,mtime FROM images\n"
            "WHERE size>0 AND size IN (SELECT size FROM images WHERE size>0 GROUP BY size "
            "HAVING count(*)>1)\n"
            "ORDER BY size,path");
        // Ordered by size and then path, so the paths of each group come out in ascending path
        // order.
        while (select.step())
            candidates.push_back({select.text(0), select.integer(1), select.integer(2)});
    }

    using Key = std::pair<qint64, QString>;  // (size, digest)
    std::map<Key, qsizetype> group_of;       // key -> index in `lists`
    std::vector<std::pair<qint64, QStringList>> lists;
    // Holds the device and file number of each file that was hashed and grouped; a later path with
    // the same pair is another link to it.
    std::set<std::pair<std::uint64_t, std::uint64_t>> identities;
    DuplicateResult result;
    const auto total = static_cast<qint64>(candidates.size());
    std::optional<std::chrono::steady_clock::time_point> last_report;

    for (const Candidate& candidate : candidates) {
        if (is_cancelled(cancel_)) break;
        bool stop = false;
        FileStatus before;
        if (status_of(candidate.path, true, before)) {
            ++result.errors;
        } else if (before.size != candidate.size || before.mtime_ns != candidate.mtime) {
            ++result.errors;  // changed since the last scan
        } else if (before.file_number != 0 &&
                   identities.count({before.device, before.file_number})) {
            // Another name of a file already compared (a hard link): not a duplicate.
        } else {
            bool failed = false;
            const std::optional<QString> hex = digest(candidate, failed);
            FileStatus after;
            if (failed) {
                ++result.errors;
            } else if (!hex || is_cancelled(cancel_)) {
                // Cancelled while reading or just after the last block: not recorded.
                stop = true;
            } else if (status_of(candidate.path, true, after) || after.size != before.size ||
                       after.mtime_ns != before.mtime_ns) {
                ++result.errors;  // changed while being compared
            } else {
                identities.insert({before.device, before.file_number});
                const Key key{candidate.size, *hex};
                // The first file of a key records its index in lists; later files with the same
                // key append to that list.
                auto [it, inserted] = group_of.try_emplace(key, lists.size());
                if (inserted) lists.emplace_back(candidate.size, QStringList());
                lists[it->second].second << candidate.path;
            }
        }
        ++result.examined;
        const auto now = std::chrono::steady_clock::now();
        // The first candidate always reports, since last_report starts empty.
        if (!last_report || now - *last_report >= DUPLICATE_PROGRESS_INTERVAL ||
            result.examined == total) {
            if (progress_) progress_(result.examined, total);
            last_report = now;
        }
        // The cancelled candidate has already been counted and reported when the loop stops.
        if (stop) break;
    }

    for (auto& [size, paths] : lists) {
        // A key with a single path had no twin and is dropped.
        if (paths.size() > 1) result.groups.append(DuplicateGroup{size, paths});
    }
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const DuplicateGroup& a, const DuplicateGroup& b) {
                         // Wasted bytes decide the order: a 10-byte file in 4 copies (30) precedes
                         // a 20-byte file in 2 copies (20). Ties keep the order of first
                         // appearance, which is by size.
                         return a.size * (a.paths.size() - 1) > b.size * (b.paths.size() - 1);
                     });
    for (const DuplicateGroup& group : result.groups)
        result.redundant_bytes += group.size * (group.paths.size() - 1);
    // The flag is read once more, so a cancel that arrives after the last candidate still marks
    // the result.
    result.cancelled = is_cancelled(cancel_);
    return result;
}

DuplicateResult Library::find_duplicates(const CancelFlag& cancel,
                                         const DuplicateProgress& progress) const {
    return DuplicateFinder(*this, cancel, progress).run();
}

}  // namespace orvane::library
