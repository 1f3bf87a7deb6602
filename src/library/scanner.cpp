#include "library/scanner.h"

#include "app/platform_flags.h"
#include "decoders/format_registry.h"
#include "library/file_system.h"
#include "library/library_error.h"
#include "library/path_forms.h"
#include "library/schema.h"

namespace orvane::library {
namespace {

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(separator()) ? folder + name : folder + separator() + name;
}

// canonical() of an entry of a folder that is in canonical form already: a listed name holds no
// separator and is neither "." nor "..", so only the case-folding of Windows is left to do.
QString canonical_entry(const QString& folder, const QString& name) {
    return join(folder, IS_WIN ? name.toLower() : name);
}

// The stored extension: the text after the name's last dot, lower-cased; empty when that dot is
// the first or the last character of the name (".jpg", "photo.").
QString stored_ext(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

QString scan_stamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

QStringList unique_photo_roots(const QStringList& roots) {
    QStringList unique;
    for (const QString& root : roots) {
        const QString form = photo_root(root);
        if (!unique.contains(form)) unique << form;
    }
    return unique;
}

}  // namespace

struct Scanner::Statements {
    explicit Statements(Connection& db)
        : folder_rows(db.prepare("SELECT path,name,size,mtime,captured,latitude,longitude,"
                                 "metadata_read,rowid FROM images WHERE folder=?")),
          upsert(db.prepare(UPSERT_IMAGE)),
          touch(db.prepare("UPDATE images SET seen=? WHERE path=?")),
          touch_row(db.prepare("UPDATE images SET seen=? WHERE rowid=? AND path=?")),
          prune(db.prepare("DELETE FROM images WHERE folder=? AND seen<>?")),
          forget_folder(db.prepare("DELETE FROM images WHERE folder=?")) {}
    Statement folder_rows;
    Statement upsert;
    Statement touch;
    Statement touch_row;
    Statement prune;
    Statement forget_folder;
};

Scanner::Scanner(const Library& library, CancelFlag cancel, ScanProgress progress)
    : library_(library), cancel_(std::move(cancel)), progress_(std::move(progress)) {}

Scanner::~Scanner() = default;

ScanResult Scanner::run(const QStringList& roots) {
    if (cancelled()) {
        report(QString());
        return {};
    }
    stamp_ = scan_stamp();
    last_report_ = std::chrono::steady_clock::now();
    db_.emplace(library_.connect());
    // A scan touches every row of its roots: a larger page cache keeps the lookups in memory.
    db_->execute("PRAGMA cache_size=-32768");
    statements_ = std::make_unique<Statements>(*db_);

    const QStringList accepted = register_roots(roots);
    for (const QString& root : compact_photo_roots(accepted)) {
        walk(root);
        if (cancelled()) break;
        clean_up(root);
    }

    statements_.reset();
    db_.reset();
    report(QString());
    return {count_, errors_};
}

QStringList Scanner::register_roots(const QStringList& roots) {
    QStringList accepted;
    for (const QString& root : unique_photo_roots(roots)) {
        if (cancelled()) break;
        FileStatus status;
        // drive_root and the name rules first: they touch no disk. The sign test may throw,
        // which ends the scan with that error.
        if (drive_root(root) || program_directory(root, true) || status_of(root, true, status) ||
            status.kind != EntryKind::Directory) {
            ++errors_;
            continue;
        }
        Statement insert = db_->prepare("INSERT OR IGNORE INTO roots VALUES (?)");
        db_->begin_write();
        insert.bind(1, root);
        insert.run();
        db_->commit();
        accepted << root;
    }
    return accepted;
}

void Scanner::walk(const QString& root) {
    std::vector<QString> stack{root};
    while (!stack.empty() && !cancelled()) {
        const QString folder = stack.back();
        stack.pop_back();
        const bool complete = list_folder(folder, stack);
        flush();
        if (complete) {
            // Every entry was seen, so rows of this folder without the new stamp are gone files.
            db_->begin_write();
            statements_->prune.bind(1, folder).bind(2, stamp_);
            statements_->prune.run();
            db_->commit();
        }
    }
}

bool Scanner::list_folder(const QString& folder, std::vector<QString>& stack) {
    DirectoryListing listing(folder);
    if (listing.open_error()) {
        ++errors_;
        return false;
    }
    // One read for the rows of the whole folder instead of one lookup per file.
    known_.clear();
    Statement& select = statements_->folder_rows;
    select.bind(1, folder);
    while (select.step()) {
        known_.insert(select.text(0),
                      KnownRow{select.integer(8), select.text(1), select.integer(2),
                               select.integer(3), select.integer(7) != 0,
                               PhotoMetadata{select.optional_text(4), select.optional_real(5),
                                             select.optional_real(6)}});
    }
    select.reset();
    bool complete = true;
    DirectoryEntry entry;
    for (;;) {
        if (cancelled()) return false;
        std::error_code error;
        if (!listing.next(entry, error)) {
            if (error) {
                ++errors_;
                complete = false;
            }
            break;
        }
        EntryKind kind = entry.kind;
        if (entry.kind_unknown) {
            FileStatus status;
            if (listing.status(entry.name, status)) {
                ++errors_;
                complete = false;
                report_if_due(folder);
                continue;
            }
            kind = status.kind;
        }
        if (kind == EntryKind::Link) continue;  // links and junctions are never followed
        if (kind == EntryKind::Directory) {
            if (!SKIP.contains(entry.name.toCaseFolded())) {
                const QString child = join(folder, entry.name);
                try {
                    if (!program_directory(child, true))
                        stack.push_back(canonical_entry(folder, entry.name));
                } catch (const FileSystemError&) {
                    ++errors_;
                    complete = false;
                }
            }
        } else if (kind == EntryKind::Regular && decoders::is_supported(entry.name)) {
            const FileOutcome outcome = handle_file(folder, listing, entry);
            if (outcome == FileOutcome::Placeholder) continue;
            if (outcome == FileOutcome::Failed) complete = false;
        }
        report_if_due(folder);
    }
    return complete;
}

Scanner::FileOutcome Scanner::handle_file(const QString& folder, const DirectoryListing& listing,
                                          const DirectoryEntry& entry) {
    FileStatus status;
    if (listing.status(entry.name, status)) {
        ++errors_;
        return FileOutcome::Failed;
    }
    // Replaced by something else since the listing: treated like any unsupported entry.
    if (status.kind != EntryKind::Regular) return FileOutcome::Skipped;
    const QString path = canonical_entry(folder, entry.name);
    if (is_placeholder(status)) {
        // Its data is not on this disk: keep an existing row alive, never open the file.
        placeholders_ << path;
        if (placeholders_.size() >= BATCH_SIZE) {
            flush();
            report(folder);
        }
        return FileOutcome::Placeholder;
    }

    std::optional<PhotoMetadata> metadata;
    std::optional<qint64> unchanged_rowid;
    const auto known = known_.constFind(path);
    if (known != known_.constEnd() && known->metadata_read && known->size == status.size &&
        known->mtime == status.mtime_ns) {
        metadata = known->metadata;
        // The full write would store exactly what the row holds already, but the stamp.
        if (known->name == entry.name) unchanged_rowid = known->rowid;
    }
    if (!metadata) metadata = photo_metadata(path);

    batch_.push_back(PendingRow{unchanged_rowid, path, folder, entry.name, stored_ext(entry.name),
                                status.size, status.mtime_ns, *metadata});
    ++count_;
    if (count_ % BATCH_SIZE == 0) flush();
    return FileOutcome::Catalogued;
}

void Scanner::clean_up(const QString& root) {
    QStringList folders;
    {
        Statement select =
            db_->prepare(QStringLiteral("SELECT DISTINCT folder FROM images WHERE seen<>?\n"
                                        "AND (%1)")
                             .arg(QString::fromUtf8(SUBTREE_CONDITION)));
        const Subtree subtree = subtree_of(root);
        select.bind(1, stamp_).bind(2, subtree.root).bind(3, subtree.prefix_length);
        select.bind(4, subtree.prefix);
        while (select.step()) folders << select.text(0);
    }
    for (const QString& folder : folders) {
        if (cancelled()) break;
        bool forget;
        try {
            forget = program_branch(folder, root, cache_);
        } catch (const FileSystemError&) {
            // A folder that cannot be inspected keeps its rows.
            ++errors_;
            continue;
        }
        if (!forget) {
            FileStatus status;
            const std::error_code error = status_of(folder, false, status);
            forget = error ? is_absence(error) : status.kind != EntryKind::Directory;
        }
        if (forget) {
            db_->begin_write();
            statements_->forget_folder.bind(1, folder);
            statements_->forget_folder.run();
        }
    }
    db_->commit();
}

void Scanner::flush() {
    if (batch_.empty() && placeholders_.isEmpty()) return;
    db_->begin_write();
    Statement& upsert = statements_->upsert;
    Statement& touch_row = statements_->touch_row;
    for (const PendingRow& row : batch_) {
        if (row.unchanged_rowid) {
            touch_row.bind(1, stamp_).bind(2, *row.unchanged_rowid).bind(3, row.path);
            touch_row.run();
            continue;
        }
        upsert.bind(1, row.path).bind(2, row.folder).bind(3, row.name).bind(4, row.ext);
        upsert.bind(5, row.size).bind(6, row.mtime).bind(7, stamp_);
        upsert.bind(8, row.metadata.captured).bind(9, row.metadata.latitude);
        upsert.bind(10, row.metadata.longitude);
        upsert.run();
    }
    Statement& touch = statements_->touch;
    for (const QString& path : placeholders_) {
        touch.bind(1, stamp_).bind(2, path);
        touch.run();
    }
    db_->commit();
    batch_.clear();
    placeholders_.clear();
}

void Scanner::report(const QString& folder) {
    if (progress_) progress_(count_, errors_, folder);
}

void Scanner::report_if_due(const QString& folder) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_report_ > SCAN_PROGRESS_INTERVAL) {
        report(folder);
        last_report_ = now;
    }
}

ScanResult Library::scan(const QStringList& roots, const CancelFlag& cancel,
                         const ScanProgress& progress) const {
    return Scanner(*this, cancel, progress).run(roots);
}

}  // namespace orvane::library
