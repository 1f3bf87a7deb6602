#include "library/scanner.h"

#include "base/platform_flags.h"
#include "decoders/format_registry.h"
#include "library/file_system.h"
#include "library/fingerprint_pass.h"
#include "library/folder_lister.h"
#include "library/keyword_store.h"
#include "library/library_error.h"
#include "library/path_forms.h"
#include "library/schema.h"
#include "library/short_texts.h"

namespace orvane::library {
namespace {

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

// The statement that stamps up to BATCH_SIZE unchanged rows at once, found by path: a row id
// could be renumbered (VACUUM) between the read of a folder's rows and their stamp. Unused places
// are bound to NULL, which matches no path.
QString stamp_rows_sql() {
    QString sql = QStringLiteral("UPDATE images SET seen=? WHERE path IN (?");
    sql += QStringLiteral(",?").repeated(BATCH_SIZE - 1);
    sql += u')';
    return sql;
}

struct Scanner::Statements {
    explicit Statements(Connection& db)
        : folder_rows(db.prepare(IS_WIN ? FOLDER_ROWS_WITH_NAME : FOLDER_ROWS)),
          upsert(db.prepare(UPSERT_IMAGE)),
          update_tags(db.prepare(UPDATE_TAGS)),
          keywords(db),
          touch(db.prepare("UPDATE images SET seen=? WHERE path=?")),
          stamp_rows(db.prepare(stamp_rows_sql())),
          prune(db.prepare("DELETE FROM images WHERE folder=? AND seen<>?")),
          forget_folder(db.prepare("DELETE FROM images WHERE folder=?")) {}
    // The rows of one folder keyed by the last part of their path: the path's characters after
    // the folder and, unless the folder ends with one, its separator (?2 is 1 or 2).
    // Where names fold case, an unchanged file may still need its row written with the listed
    // name (and its metadata read again).
    static constexpr const char* FOLDER_ROWS =
        "SELECT substr(path,length(folder)+?2),size,mtime,metadata_read,sidecar_size,"
        "sidecar_mtime FROM images WHERE folder=?1";
    static constexpr const char* FOLDER_ROWS_WITH_NAME =
        "SELECT substr(path,length(folder)+?2),size,mtime,metadata_read,sidecar_size,"
        "sidecar_mtime,name FROM images WHERE folder=?1";
    Statement folder_rows;
    Statement upsert;
    Statement update_tags;
    KeywordStore keywords;
    Statement touch;
    Statement stamp_rows;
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
    // The lister reads the folders on its own thread while this one writes their rows.
    FolderLister lister(root, cancel_);
    ListingChunk chunk;
    while (lister.next(chunk)) {
        if (chunk.first) {
            if (cancelled()) return;
            begin_folder(chunk.folder);
        }
        errors_ += chunk.errors;
        for (const ListedFile& file : chunk.files) {
            if (cancelled()) break;
            if (handle_file(file) == FileOutcome::Placeholder) continue;
            report_if_due(folder_);
        }
        if (chunk.errors > 0 || chunk.files.empty()) report_if_due(folder_);
        // The listing checks the flag before every entry and so, in effect, before its end too.
        if (cancelled()) {
            end_folder(false);
            return;
        }
        if (chunk.last) end_folder(chunk.complete);
    }
}

void Scanner::begin_folder(const QString& folder) {
    folder_ = folder;
    known_.clear();
    known_loaded_ = false;
}

void Scanner::load_known_rows() {
    // One read for the rows of the whole folder instead of one lookup per file.
    known_loaded_ = true;
    Statement& select = statements_->folder_rows;
    select.bind(1, folder_).bind(2, folder_.endsWith(separator()) ? 1 : 2);
    while (select.step()) {
        const qint64 read = select.integer(3);
        FolderRows::Row row{
            select.integer(1), select.integer(2), read != 0, read >= TAGS_READ, {}, {}, {}};
        if (!select.is_null(4)) row.sidecar_size = select.integer(4);
        if (!select.is_null(5)) row.sidecar_mtime = select.integer(5);
        if constexpr (IS_WIN) row.name = select.text(6);
        known_.add(select.utf8_view(0), std::move(row));
    }
    select.reset();
}

void Scanner::end_folder(bool complete) {
    // The folder's last rows and the removal of its vanished files share one transaction.
    db_->begin_write();
    write_pending();
    if (complete) {
        // Every entry was seen, so rows of this folder without the new stamp are gone files.
        statements_->prune.bind(1, folder_).bind(2, stamp_);
        statements_->prune.run();
    }
    db_->commit();
}

Scanner::FileOutcome Scanner::handle_file(const ListedFile& file) {
    if (is_placeholder(file.status)) {
        // Its data is not on this disk: keep an existing row alive, never open the file.
        placeholders_ << child_of(folder_, QString::fromStdString(file.key));
        if (placeholders_.size() >= BATCH_SIZE) {
            flush();
            report(folder_);
        }
        return FileOutcome::Placeholder;
    }

    if (!known_loaded_) load_known_rows();
    const FolderRows::Row* known = known_.find(file.key);
    const bool same_file = known && known->metadata_read && known->size == file.status.size &&
                           known->mtime == file.status.mtime_ns;
    // A sidecar that appeared, changed or went away changes what the photo's tags are.
    const bool has_sidecar = !file.sidecar.isEmpty();
    const std::optional<qint64> sidecar_size =
        has_sidecar ? std::optional<qint64>(file.sidecar_status.size) : std::nullopt;
    const std::optional<qint64> sidecar_mtime =
        has_sidecar ? std::optional<qint64>(file.sidecar_status.mtime_ns) : std::nullopt;
    const bool same_tags = same_file && known->tags_read && known->sidecar_size == sidecar_size &&
                           known->sidecar_mtime == sidecar_mtime;
    ++count_;
    if (same_tags && (!IS_WIN || known->name == file.name)) {
        // The full write would store exactly what the row holds already, but the stamp.
        unchanged_ << child_of(folder_, QString::fromStdString(file.key));
    } else {
        const QString path = child_of(folder_, QString::fromStdString(file.key));
        PendingRow row{
            path,
            folder_,
            file.name,
            stored_ext(file.name),
            file.status.size,
            file.status.mtime_ns,
            photo_metadata(path, has_sidecar ? child_of(folder_, file.sidecar) : QString()),
            sidecar_size,
            sidecar_mtime};
        // An unchanged file whose name changed case (Windows) gets its whole row written.
        row.tags_only = same_file && (!IS_WIN || known->name == file.name);
        row.new_row = known == nullptr;
        batch_.push_back(std::move(row));
    }
    if (count_ % BATCH_SIZE == 0) flush();
    return FileOutcome::Catalogued;
}

// A source that is no longer there (a drive unplugged during its walk) keeps its rows: the
// files were not deleted, they are out of reach.
static bool root_present(const QString& root) {
    FileStatus status;
    return !status_of(root, true, status) && status.kind == EntryKind::Directory;
}

void Scanner::clean_up(const QString& root) {
    if (!root_present(root)) return;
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
        if (forget && !root_present(root)) break;
        if (forget) {
            db_->begin_write();
            statements_->forget_folder.bind(1, folder);
            statements_->forget_folder.run();
        }
    }
    db_->commit();
}

void Scanner::flush() {
    if (batch_.empty() && unchanged_.isEmpty() && placeholders_.isEmpty()) return;
    db_->begin_write();
    write_pending();
    db_->commit();
}

void Scanner::write_pending() {
    // The counts of short texts take in the rows written so far, in the same transaction, so
    // that they stay usable through a scan that writes many rows (a first scan).
    if (!batch_.empty()) ShortTexts::keep_up(*db_);
    Statement& upsert = statements_->upsert;
    Statement& update_tags = statements_->update_tags;
    for (const PendingRow& row : batch_) {
        const decoders::PhotoTags& tags = row.metadata.tags;
        Statement& write = row.tags_only ? update_tags : upsert;
        int next = 1;
        if (row.tags_only) {
            write.bind(next++, stamp_);
        } else {
            upsert.bind(1, row.path).bind(2, row.folder).bind(3, row.name).bind(4, row.ext);
            upsert.bind(5, row.size).bind(6, row.mtime).bind(7, stamp_);
            upsert.bind(8, row.metadata.captured).bind(9, row.metadata.latitude);
            upsert.bind(10, row.metadata.longitude);
            next = 11;
        }
        const QVariantList values = {static_cast<qint64>(tags.rating.value_or(0)),
                                     tags.camera ? QVariant(*tags.camera) : QVariant(),
                                     tags.lens ? QVariant(*tags.lens) : QVariant(),
                                     tags.focal_length ? QVariant(*tags.focal_length) : QVariant(),
                                     tags.aperture ? QVariant(*tags.aperture) : QVariant(),
                                     tags.exposure ? QVariant(*tags.exposure) : QVariant(),
                                     tags.iso ? QVariant(*tags.iso) : QVariant(),
                                     row.sidecar_size ? QVariant(*row.sidecar_size) : QVariant(),
                                     row.sidecar_mtime ? QVariant(*row.sidecar_mtime) : QVariant()};
        for (const QVariant& value : values) write.bind(next++, value);
        if (row.tags_only) write.bind(next, row.path);
        const qint64 id = write.step() ? write.integer(0) : -1;
        write.reset();
        // A new row has no keywords to clear: its id is new, or that of a removed row, whose
        // keywords went with it.
        if (id < 0 || (row.new_row && tags.keywords.isEmpty())) continue;
        if (row.new_row)
            statements_->keywords.add(id, tags.keywords);
        else
            statements_->keywords.replace(id, tags.keywords);
    }
    Statement& stamp_rows = statements_->stamp_rows;
    for (qsizetype first = 0; first < unchanged_.size(); first += BATCH_SIZE) {
        stamp_rows.bind(1, stamp_);
        for (int i = 0; i < BATCH_SIZE; ++i) {
            const qsizetype at = first + i;
            stamp_rows.bind(i + 2, at < unchanged_.size() ? std::optional<QString>(unchanged_[at])
                                                          : std::nullopt);
        }
        stamp_rows.run();
    }
    Statement& touch = statements_->touch;
    for (const QString& path : placeholders_) {
        touch.bind(1, stamp_).bind(2, path);
        touch.run();
    }
    batch_.clear();
    unchanged_.clear();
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
    build_indexes(cancel);
    const ScanResult result = Scanner(*this, cancel, progress).run(roots);
    {
        // The step's progress takes the place of the folder in the scan's reports.
        Connection db = connect();
        const qint64 fingerprinted =
            FingerprintPass(db, cancel, [&](qint64 done, qint64 total) {
                if (progress)
                    progress(result.count, result.errors,
                             QStringLiteral("Preparando a busca de fotos parecidas: %1 de %2")
                                 .arg(done)
                                 .arg(total));
            }).run();
        if (fingerprinted > 0 && progress) progress(result.count, result.errors, QString());
    }
    count_short_texts(cancel);
    return result;
}

}  // namespace orvane::library
