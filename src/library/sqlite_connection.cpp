#include "library/sqlite_connection.h"

#include <thread>

#include <QFile>

#include <sqlite3.h>

#include "library/library_error.h"

namespace orvane::library {

int Connection::retry_while_busy(void* wait, int attempts) {
    auto* busy = static_cast<BusyWait*>(wait);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) busy->since = now;
    if (now - busy->since >= std::chrono::milliseconds(busy->timeout_ms)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

Connection::Connection(const QString& path, int busy_timeout_ms)
    : busy_(std::make_unique<BusyWait>(BusyWait{busy_timeout_ms, {}})) {
    const QByteArray name = path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &Connection::retry_while_busy, busy_.get());
    try {
        // In WAL mode a commit only has to reach the log; the database stays consistent after a
        // crash, only the last commits may be lost at a power failure. Operations that write
        // what the user decided ask for more with make_durable().
        execute("PRAGMA synchronous=NORMAL");
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

Connection::~Connection() {
    if (!db_) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept
    : db_(other.db_),
      busy_(std::move(other.busy_)),
      interrupt_flag_(std::move(other.interrupt_flag_)) {
    other.db_ = nullptr;
}

void Connection::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

void Connection::make_durable() {
    execute("PRAGMA synchronous=FULL");
}

void Connection::begin_write() {
    if (in_transaction()) return;
    // IMMEDIATE takes the write lock at once, so a busy database is waited for by the busy
    // handler instead of failing when a read would have to turn into a write.
    execute("BEGIN IMMEDIATE");
}

void Connection::begin_read() {
    if (!in_transaction()) execute("BEGIN");
}

void Connection::interrupt_when(const CancelFlag& flag) {
    interrupt_flag_ = flag;
    if (!flag) {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        return;
    }
    // The handler runs every few thousand virtual machine steps; the flag it reads is owned
    // by interrupt_flag_, which lives as long as the connection.
    sqlite3_progress_handler(
        db_, 4096,
        [](void* cancelled) {
            return static_cast<std::atomic<bool>*>(cancelled)->load(std::memory_order_relaxed) ? 1
                                                                                               : 0;
        },
        flag.get());
}

void Connection::commit() {
    if (in_transaction()) execute("COMMIT");
}

bool Connection::in_transaction() const {
    return !sqlite3_get_autocommit(db_);
}

qint64 Connection::changes() const {
    return sqlite3_changes64(db_);
}

}  // namespace orvane::library
