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
};

inline constexpr const char* CAPTURE_INDEX =
    "CREATE INDEX IF NOT EXISTS image_capture ON images(captured)";

// The one statement that writes a file's row. Parameters: path, folder, name, ext, size, mtime,
// seen, captured, latitude, longitude. `favorite` is never written, so it survives rescans.
inline constexpr const char* UPSERT_IMAGE =
    "INSERT INTO images(path,folder,name,ext,size,mtime,seen,captured,latitude,longitude,"
    "metadata_read)\n"
    "    VALUES(?,?,?,?,?,?,?,?,?,?,1) ON CONFLICT(path) DO UPDATE SET\n"
    "    folder=excluded.folder,name=excluded.name,ext=excluded.ext,size=excluded.size,"
    "mtime=excluded.mtime,\n"
    "    seen=excluded.seen,captured=excluded.captured,latitude=excluded.latitude,"
    "longitude=excluded.longitude,metadata_read=1";

}  // namespace orvane::library
