#pragma once

namespace orvane::library {

// The catalogue's tables and first indexes; run on every opening.
inline constexpr const char* SCHEMA =
    "PRAGMA journal_mode=WAL;\n"
    "CREATE TABLE IF NOT EXISTS images (\n"
    "path TEXT PRIMARY KEY, folder TEXT NOT NULL, name TEXT NOT NULL,\n"
    "ext TEXT NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,\n"
    "favorite INTEGER NOT NULL DEFAULT 0, seen TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS image_date ON images(mtime DESC, path);\n"
    "CREATE INDEX IF NOT EXISTS image_folder ON images(folder);\n"
    "CREATE TABLE IF NOT EXISTS roots(path TEXT PRIMARY KEY);\n";

// Columns added after the first version, in the order in which they are added.
struct AddedColumn {
    const char* name;
    const char* definition;
};
inline constexpr AddedColumn ADDED_COLUMNS[] = {
    {"captured", "TEXT"},
    {"latitude", "REAL"},
    {"longitude", "REAL"},
    {"metadata_read", "INTEGER NOT NULL DEFAULT 0"},
    {"rating", "INTEGER NOT NULL DEFAULT 0"},
    {"camera", "TEXT"},
    {"lens", "TEXT"},
    {"focal_length", "REAL"},
    {"aperture", "REAL"},
    {"exposure", "REAL"},
    {"iso", "INTEGER"},
    {"sidecar_size", "INTEGER"},
    {"sidecar_mtime", "INTEGER"},
};

// metadata_read: 0 nothing read yet, 1 the capture date and position (older versions write 1),
// TAGS_READ the tags too. A row below TAGS_READ gets its file read again by the next scan.
inline constexpr int TAGS_READ = 2;

// The photos' keywords, normalised: one row per keyword text (letter case of ASCII aside) and one
// per photo holding it. Triggers drop a photo's keywords with its row, whoever deletes it, and
// count every change of them among the changes that can alter a query's result. Older versions
// leave the tables alone.
inline constexpr const char* KEYWORD_SCHEMA =
    "CREATE TABLE IF NOT EXISTS keywords(id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE "
    "COLLATE NOCASE);\n"
    "CREATE TABLE IF NOT EXISTS image_keywords(image INTEGER NOT NULL, keyword INTEGER NOT NULL,\n"
    "  PRIMARY KEY(image,keyword)) WITHOUT ROWID;\n"
    "CREATE INDEX IF NOT EXISTS image_keywords_by_keyword ON image_keywords(keyword,image);\n"
    "CREATE TRIGGER IF NOT EXISTS image_keywords_forget AFTER DELETE ON images BEGIN\n"
    "  DELETE FROM image_keywords WHERE image=old.rowid;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_keywords_insert AFTER INSERT ON image_keywords BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_keywords_delete AFTER DELETE ON image_keywords BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_changes_tags AFTER UPDATE OF\n"
    "  rating,camera,lens,focal_length,aperture,exposure,iso ON images BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n";

inline constexpr const char* CAPTURE_INDEX =
    "CREATE INDEX IF NOT EXISTS image_capture ON images(captured)";

// Indexes that serve the name, size and capture orders of the gallery's pages, ties included
// (image_capture alone leaves the rows of one date, or the many without one, to be sorted).
inline constexpr const char* ORDER_INDEXES =
    "CREATE INDEX IF NOT EXISTS image_name ON images(name COLLATE NOCASE, path);\n"
    "CREATE INDEX IF NOT EXISTS image_size ON images(size DESC, path);\n"
    "CREATE INDEX IF NOT EXISTS image_capture_order ON images(captured DESC, path);\n";

// Indexes that find a filter's rows without reading every row: favourites (few, so kept in the
// recent order, which then needs no sort), extensions, capture dates with the modification
// times (to page a capture range in the recent order), and the rows that have a position.
inline constexpr const char* FILTER_INDEXES =
    "CREATE INDEX IF NOT EXISTS image_favorite ON images(mtime DESC, path) WHERE favorite=1;\n"
    "CREATE INDEX IF NOT EXISTS image_ext ON images(ext);\n"
    "CREATE INDEX IF NOT EXISTS image_capture_time ON images(captured, mtime);\n"
    "CREATE INDEX IF NOT EXISTS image_position ON images(favorite)\n"
    "  WHERE latitude IS NOT NULL AND longitude IS NOT NULL;\n";

// The text search index: every row's name and folder, lower-cased as the search compares them,
// cut into trigrams (case-sensitive, since the text is lower-cased already), under the row's id.
// It keeps no copy of the text; triggers keep it in step with `images`, whoever writes, and a
// catalogue without it stays readable by code that does not know it. SearchIndex builds it.
inline constexpr const char* SEARCH_INDEX_TABLE = "image_text";
inline constexpr const char* SEARCH_INDEX_TRIGGERS =
    "CREATE TRIGGER image_text_insert AFTER INSERT ON images BEGIN\n"
    "  INSERT INTO image_text(rowid,name,folder) "
    "VALUES(new.rowid,lower(new.name),lower(new.folder));\n"
    "END;\n"
    "CREATE TRIGGER image_text_delete AFTER DELETE ON images BEGIN\n"
    "  INSERT INTO image_text(image_text,rowid,name,folder)\n"
    "    VALUES('delete',old.rowid,lower(old.name),lower(old.folder));\n"
    "END;\n"
    "CREATE TRIGGER image_text_update AFTER UPDATE ON images\n"
    "  WHEN old.rowid IS NOT new.rowid OR old.name IS NOT new.name OR old.folder IS NOT "
    "new.folder\n"
    "BEGIN\n"
    "  INSERT INTO image_text(image_text,rowid,name,folder)\n"
    "    VALUES('delete',old.rowid,lower(old.name),lower(old.folder));\n"
    "  INSERT INTO image_text(rowid,name,folder) "
    "VALUES(new.rowid,lower(new.name),lower(new.folder));\n"
    "END;\n";
inline constexpr const char* SEARCH_INDEX_DROP =
    "DROP TRIGGER IF EXISTS image_text_insert;\n"
    "DROP TRIGGER IF EXISTS image_text_delete;\n"
    "DROP TRIGGER IF EXISTS image_text_update;\n"
    "DROP TABLE IF EXISTS image_text;\n";

// The search index while it is built: the rows up to `upto` (in row id order) are in it, filled
// in batches; triggers keep those rows in step meanwhile, and later rows are left to the batches.
// It takes the name image_text once every row is in, so code that does not know it never takes
// an unfinished index for the index.
inline constexpr const char* SEARCH_BUILD_TABLE = "image_text_build";
inline constexpr const char* SEARCH_BUILD =
    "CREATE VIRTUAL TABLE image_text_build USING fts5(name, folder, content='', "
    "tokenize='trigram case_sensitive 1');\n"
    "CREATE TABLE image_text_build_state(upto INTEGER NOT NULL);\n"
    "INSERT INTO image_text_build_state VALUES(0);\n"
    "CREATE TRIGGER image_text_build_insert AFTER INSERT ON images\n"
    "  WHEN new.rowid<=(SELECT upto FROM image_text_build_state) BEGIN\n"
    "  INSERT INTO image_text_build(rowid,name,folder) "
    "VALUES(new.rowid,lower(new.name),lower(new.folder));\n"
    "END;\n"
    "CREATE TRIGGER image_text_build_delete AFTER DELETE ON images\n"
    "  WHEN old.rowid<=(SELECT upto FROM image_text_build_state) BEGIN\n"
    "  INSERT INTO image_text_build(image_text_build,rowid,name,folder)\n"
    "    VALUES('delete',old.rowid,lower(old.name),lower(old.folder));\n"
    "END;\n"
    "CREATE TRIGGER image_text_build_update AFTER UPDATE ON images\n"
    "  WHEN old.rowid IS NOT new.rowid OR old.name IS NOT new.name OR old.folder IS NOT "
    "new.folder\n"
    "BEGIN\n"
    "  INSERT INTO image_text_build(image_text_build,rowid,name,folder)\n"
    "    SELECT 'delete',old.rowid,lower(old.name),lower(old.folder)\n"
    "    WHERE old.rowid<=(SELECT upto FROM image_text_build_state);\n"
    "  INSERT INTO image_text_build(rowid,name,folder)\n"
    "    SELECT new.rowid,lower(new.name),lower(new.folder)\n"
    "    WHERE new.rowid<=(SELECT upto FROM image_text_build_state);\n"
    "END;\n";
inline constexpr const char* SEARCH_BUILD_DROP =
    "DROP TRIGGER IF EXISTS image_text_build_insert;\n"
    "DROP TRIGGER IF EXISTS image_text_build_delete;\n"
    "DROP TRIGGER IF EXISTS image_text_build_update;\n"
    "DROP TABLE IF EXISTS image_text_build_state;\n"
    "DROP TABLE IF EXISTS image_text_build;\n";
// The build's last step, in the transaction of its last batch.
inline constexpr const char* SEARCH_BUILD_FINISH =
    "DROP TRIGGER image_text_build_insert;\n"
    "DROP TRIGGER image_text_build_delete;\n"
    "DROP TRIGGER image_text_build_update;\n"
    "DROP TABLE image_text_build_state;\n"
    "ALTER TABLE image_text_build RENAME TO image_text;\n";

// A count of the changes that can alter a query's result, kept by triggers whoever writes, so
// that a count remembered between the pages of one filter is known to be still right. The
// scan's stamps of unchanged rows (seen) and metadata_read leave it alone.
inline constexpr const char* CHANGE_COUNTER =
    "CREATE TABLE IF NOT EXISTS image_changes(count INTEGER NOT NULL);\n"
    "INSERT INTO image_changes SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM image_changes);\n"
    "CREATE TRIGGER IF NOT EXISTS image_changes_insert AFTER INSERT ON images BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_changes_delete AFTER DELETE ON images BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_changes_update AFTER UPDATE OF\n"
    "  path,folder,name,ext,size,mtime,favorite,captured,latitude,longitude ON images BEGIN\n"
    "  UPDATE image_changes SET count=count+1;\n"
    "END;\n";

// A random name of the catalogue, written once: a file of another catalogue put in its place (a
// backup of another one restored) is told apart from it at any change count.
inline constexpr const char* CATALOGUE_IDENTITY_TABLE = "catalogue_identity";
inline constexpr const char* CATALOGUE_IDENTITY =
    "CREATE TABLE IF NOT EXISTS catalogue_identity(id TEXT NOT NULL);\n"
    "INSERT INTO catalogue_identity SELECT lower(hex(randomblob(16)))\n"
    "  WHERE NOT EXISTS (SELECT 1 FROM catalogue_identity);\n";

// A count of the changes that can alter which rows hold a text (rows added or removed, names
// and folders changed), kept by triggers whoever writes; `counted` is its value when the short
// texts of image_short_texts were counted (see ShortTexts), which are valid while they agree.
inline constexpr const char* SHORT_TEXTS =
    "CREATE TABLE IF NOT EXISTS image_short_texts(text TEXT PRIMARY KEY, rows INTEGER NOT NULL,"
    " trigrams TEXT) WITHOUT ROWID;\n"
    "CREATE TABLE IF NOT EXISTS image_text_changes(count INTEGER NOT NULL, counted INTEGER);\n"
    "INSERT INTO image_text_changes(count) SELECT 0\n"
    "  WHERE NOT EXISTS (SELECT 1 FROM image_text_changes);\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_changes_insert AFTER INSERT ON images BEGIN\n"
    "  UPDATE image_text_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_changes_delete AFTER DELETE ON images BEGIN\n"
    "  UPDATE image_text_changes SET count=count+1;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_changes_update AFTER UPDATE OF name,folder ON images\n"
    "  WHEN old.name IS NOT new.name OR old.folder IS NOT new.folder BEGIN\n"
    "  UPDATE image_text_changes SET count=count+1;\n"
    "END;\n";

// The rows whose names or folders changed since the short texts were counted, one entry per
// change that image_text_changes counts (the old and the new lower-cased texts, NULL for the side
// that does not exist, and the row id of the new one), so that the counts stay usable while a
// scan writes: a text's rows are its count plus what the entries add and take away. The entries
// are kept only while counts exist and up to a limit; the counts are usable while the entries
// are as many as the changes since counting. A recount empties the table. Code that does not
// know it leaves it alone, and its recount (which does not empty it) leaves the entries fewer
// than the changes, so they are not used.
inline constexpr const char* SHORT_TEXT_CHANGES =
    "CREATE TABLE IF NOT EXISTS image_text_log(row INTEGER, old_name TEXT, old_folder TEXT,"
    " new_name TEXT, new_folder TEXT);\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_log_insert AFTER INSERT ON images\n"
    "  WHEN (SELECT counted FROM image_text_changes) IS NOT NULL\n"
    "   AND coalesce((SELECT max(rowid) FROM image_text_log),0)<16384 BEGIN\n"
    "  INSERT INTO image_text_log(row,new_name,new_folder)\n"
    "    VALUES(new.rowid,lower(new.name),lower(new.folder));\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_log_delete AFTER DELETE ON images\n"
    "  WHEN (SELECT counted FROM image_text_changes) IS NOT NULL\n"
    "   AND coalesce((SELECT max(rowid) FROM image_text_log),0)<16384 BEGIN\n"
    "  INSERT INTO image_text_log(old_name,old_folder) VALUES(lower(old.name),lower(old.folder));\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_text_log_update AFTER UPDATE OF name,folder ON images\n"
    "  WHEN (old.name IS NOT new.name OR old.folder IS NOT new.folder)\n"
    "   AND (SELECT counted FROM image_text_changes) IS NOT NULL\n"
    "   AND coalesce((SELECT max(rowid) FROM image_text_log),0)<16384 BEGIN\n"
    "  INSERT INTO image_text_log(row,old_name,old_folder,new_name,new_folder)\n"
    "    VALUES(new.rowid,lower(old.name),lower(old.folder),lower(new.name),lower(new.folder));\n"
    "END;\n";

// The one statement that writes a file's row. Parameters: path, folder, name, ext, size, mtime,
// seen, captured, latitude, longitude, rating, camera, lens, focal_length, aperture, exposure,
// iso, sidecar_size, sidecar_mtime (a rating left NULL is none). `favorite` is never written, so
// it survives rescans. Gives the row's id.
inline constexpr const char* UPSERT_IMAGE =
    "INSERT INTO images(path,folder,name,ext,size,mtime,seen,captured,latitude,longitude,"
    "rating,camera,lens,focal_length,aperture,exposure,iso,sidecar_size,sidecar_mtime,"
    "metadata_read)\n"
    "    VALUES(?,?,?,?,?,?,?,?,?,?,ifnull(?,0),?,?,?,?,?,?,?,?,2) ON CONFLICT(path) DO UPDATE "
    "SET\n"
    "    folder=excluded.folder,name=excluded.name,ext=excluded.ext,size=excluded.size,"
    "mtime=excluded.mtime,\n"
    "    seen=excluded.seen,captured=excluded.captured,latitude=excluded.latitude,"
    "longitude=excluded.longitude,\n"
    "    rating=excluded.rating,camera=excluded.camera,lens=excluded.lens,"
    "focal_length=excluded.focal_length,aperture=excluded.aperture,exposure=excluded.exposure,"
    "iso=excluded.iso,sidecar_size=excluded.sidecar_size,sidecar_mtime=excluded.sidecar_mtime,"
    "metadata_read=2\n"
    "    RETURNING rowid";

// The tags of a row whose file is unchanged but whose tags were not read (a row of an older
// version) or whose sidecar changed. Parameters: seen, rating, camera, lens, focal_length,
// aperture, exposure, iso, sidecar_size, sidecar_mtime, path. Gives the row's id.
inline constexpr const char* UPDATE_TAGS =
    "UPDATE images SET seen=?,rating=?,camera=?,lens=?,focal_length=?,aperture=?,exposure=?,"
    "iso=?,sidecar_size=?,sidecar_mtime=?,metadata_read=2 WHERE path=? RETURNING rowid";

// Indexes that find the rows of a tag filter. Each holds only the rows that have the tag (most
// photos have no rating), so that writing a row without it costs them nothing; a rating filter
// names the partial index's condition so that SQLite may use it.
inline constexpr const char* TAG_INDEXES =
    "CREATE INDEX IF NOT EXISTS image_rating ON images(rating) WHERE rating<>0;\n"
    "CREATE INDEX IF NOT EXISTS image_camera ON images(camera) WHERE camera IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_lens ON images(lens) WHERE lens IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_iso ON images(iso) WHERE iso IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_focal ON images(focal_length) WHERE focal_length IS NOT "
    "NULL;\n";

}  // namespace orvane::library
