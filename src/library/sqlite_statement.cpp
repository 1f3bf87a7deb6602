/*
 * Wraps one sqlite3_stmt. The constructor prepares it or throws, the bind overloads chain on the
 * same statement, step and run drive it, the column readers read the current row, and the
 * destructor finalises it. Every failing call goes through fail(), which throws DatabaseError with
 * the connection's last error message, so callers get exceptions instead of return codes. After a
 * run, or after a loop of step(), reset() makes the statement reusable.
 */
#include "library/sqlite_statement.h"

#include <sqlite3.h>

#include "library/library_error.h"

namespace orvane::library {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail();
    }
}

// The UTF-8 temporary lives until the end of the full expression, which covers the prepare done by
// the delegated constructor.
Statement::Statement(sqlite3* db, const QString& sql) : Statement(db, sql.toUtf8().constData()) {}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// The moved-from statement is left with a null stmt_, so its destructor finalises nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

void Statement::fail() const {
    throw DatabaseError(std::string(sqlite3_errmsg(db_)));
}

Statement& Statement::bind(int index, const QString& value) {
    // SQLITE_TRANSIENT: SQLite copies the text, so the temporary UTF-16 buffer may go.
    const int rc =
        sqlite3_bind_text16(stmt_, index, value.utf16(),
                            static_cast<int>(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    // SQLite rejects, for example, an index outside the statement's parameters (SQLITE_RANGE),
    // which ends here as DatabaseError.
    if (rc != SQLITE_OK) fail();
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail();
    return *this;
}

// An empty optional binds SQL NULL instead of a number.
Statement& Statement::bind(int index, std::optional<double> value) {
    const int rc =
        value ? sqlite3_bind_double(stmt_, index, *value) : sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) fail();
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& value) {
    if (value) return bind(index, *value);
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail();
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    // Int, LongLong, UInt and Bool become 64-bit integers (true is 1), Double binds a real, and
    // any other type binds its toString() text. An invalid variant binds NULL.
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail();
            return *this;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            return bind(index, value.toLongLong());
        case QMetaType::Double:
            return bind(index, std::optional<double>(value.toDouble()));
        default:
            return bind(index, value.toString());
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail() is [[noreturn]], so nothing needs to be returned after it.
    fail();
}

// Steps past any rows the statement yields. The error message is copied before sqlite3_reset so
// that it reports the failed step. On failure the bindings are kept; on success reset() also
// clears them.
void Statement::run() {
    int rc;
    do {
        rc = sqlite3_step(stmt_);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        throw DatabaseError(message);
    }
    reset();
}

// Clearing the bindings means a reused statement sees NULL for any parameter that is not bound
// again.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::column_name(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const {
    // sqlite3_column_text gives null for a NULL column, which yields an empty QString. The byte
    // count is read after the text call, as SQLite requires.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

std::string_view Statement::utf8_view(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<QString> Statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

std::optional<double> Statement::optional_real(int column) const {
    if (is_null(column)) return std::nullopt;
    return real(column);
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(integer(column));
        case SQLITE_FLOAT:
            return QVariant(real(column));
        case SQLITE_TEXT:
            return QVariant(text(column));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, column)));
        }
        default:
            return {};
    }
}

// A linear scan on every call: with duplicate column names the first one wins, and an unknown name
// throws.
QVariant Statement::value(const QString& column_name_wanted) const {
    for (int i = 0; i < column_count(); ++i) {
        if (column_name(i) == column_name_wanted) return value(i);
    }
    throw DatabaseError("no such column: " + column_name_wanted.toStdString());
}

}  // namespace orvane::library
