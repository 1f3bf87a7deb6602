#pragma once

namespace orvane::library {

// The photos' fingerprints, one row per catalogued file that a scan looked at: the size and time
// of the version it looked at, and the fingerprint, NULL when that picture has none (no picture
// could be had, or one without structure). Its four 16-bit parts are indexed, so that the rows
// near one fingerprint are found by the parts within reach of its own. Triggers drop a row with
// its image and carry it along a change of path; older versions of the program leave the table
// alone. image_hash_state holds the catalogue's change count (image_changes) as it was when a
// pass last went through every row, so that a scan that changed nothing skips the pass.
inline constexpr const char* FINGERPRINT_SCHEMA =
    "CREATE TABLE IF NOT EXISTS image_hash(path TEXT PRIMARY KEY, size INTEGER NOT NULL,\n"
    "  mtime INTEGER NOT NULL, hash INTEGER, p0 INTEGER, p1 INTEGER, p2 INTEGER, p3 INTEGER);\n"
    "CREATE INDEX IF NOT EXISTS image_hash_p0 ON image_hash(p0) WHERE hash IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_hash_p1 ON image_hash(p1) WHERE hash IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_hash_p2 ON image_hash(p2) WHERE hash IS NOT NULL;\n"
    "CREATE INDEX IF NOT EXISTS image_hash_p3 ON image_hash(p3) WHERE hash IS NOT NULL;\n"
    "CREATE TABLE IF NOT EXISTS image_hash_state(changes INTEGER NOT NULL);\n"
    "CREATE TRIGGER IF NOT EXISTS image_hash_forget AFTER DELETE ON images BEGIN\n"
    "  DELETE FROM image_hash WHERE path=old.path;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS image_hash_move AFTER UPDATE OF path ON images\n"
    "  WHEN old.path IS NOT new.path BEGIN\n"
    "  UPDATE OR REPLACE image_hash SET path=new.path WHERE path=old.path;\n"
    "END;\n";

// The rows whose fingerprint is missing or was taken from another version of the file.
inline constexpr const char* ROWS_WITHOUT_FINGERPRINT =
    "SELECT i.path,i.size,i.mtime FROM images i LEFT JOIN image_hash h ON h.path=i.path\n"
    "WHERE h.path IS NULL OR h.size<>i.size OR h.mtime<>i.mtime";

// Writes a fingerprint only while its image row still holds the version it was taken from.
inline constexpr const char* WRITE_FINGERPRINT =
    "INSERT OR REPLACE INTO image_hash(path,size,mtime,hash,p0,p1,p2,p3)\n"
    "SELECT ?1,?2,?3,?4,?5,?6,?7,?8 WHERE EXISTS\n"
    "  (SELECT 1 FROM images WHERE path=?1 AND size=?2 AND mtime=?3)";

}  // namespace orvane::library
