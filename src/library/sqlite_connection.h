#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "library/cancel_flag.h"
#include "library/sqlite_statement.h"

struct sqlite3;

namespace orvane::library {

// One connection for one catalogue operation. The operation's writes form one transaction that
// begin_write() opens on the first write; commit() ends it. A connection destroyed while a
// transaction is open (the operation failed) rolls it back. The connection is closed on
// destruction either way.
class Connection {
  public:
    // Opens (creating when missing) the database file; waits up to `busy_timeout_ms` for locks.
    Connection(const QString& path, int busy_timeout_ms);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&&) = delete;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(const char* sql) { return Statement(db_, sql); }
    Statement prepare(const QString& sql) { return Statement(db_, sql); }
    // Runs one or more statements without parameters.
    void execute(const char* sql);

    // Makes every later commit of this connection reach the disk before it returns (the WAL is
    // synced at each commit). For the user's own changes, which nothing could re-derive after a
    // power loss; scan batches keep the cheaper default, the next scan writes them again.
    void make_durable();

    // Opens the write transaction unless one is open already.
    void begin_write();
    // Opens a transaction whose reads all see one state of the database.
    void begin_read();
    // Commits the open transaction, if any.
    void commit();
    bool in_transaction() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;

    // Makes any statement of this connection fail (DatabaseError, "interrupted") soon after
    // `flag` is set.
    void interrupt_when(const CancelFlag& flag);

    sqlite3* handle() const { return db_; }

  private:
    // A locked database is tried again every millisecond until the timeout: a writer that rests
    // a few milliseconds between short transactions (the scanner's batches, the search index's
    // build) lets a waiting one in at its next rest.
    struct BusyWait {
        int timeout_ms = 0;
        std::chrono::steady_clock::time_point since{};
    };
    static int retry_while_busy(void* wait, int attempts);
    sqlite3* db_ = nullptr;
    std::unique_ptr<BusyWait> busy_;
    CancelFlag interrupt_flag_;
};

}  // namespace orvane::library
