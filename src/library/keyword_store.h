#pragma once

#include <QStringList>

#include "library/sqlite_connection.h"
#include "library/sqlite_statement.h"

namespace orvane::library {

// Writes the keywords of catalogue rows (tables keywords and image_keywords) through statements
// prepared once on one connection; the caller holds the write transaction. A keyword is trimmed,
// and one that differs from another of the same row only in letter case is the same keyword.
class KeywordStore {
  public:
    explicit KeywordStore(Connection& db);
    // Makes `keywords` the row's whole list.
    void replace(qint64 row, const QStringList& keywords);
    void add(qint64 row, const QStringList& keywords);
    void remove(qint64 row, const QStringList& keywords);

    // The keywords trimmed, without empty ones and without repeats (letter case aside).
    static QStringList cleaned(const QStringList& keywords);

  private:
    Statement clear_;
    Statement add_text_;
    Statement link_;
    Statement unlink_;
};

}  // namespace orvane::library
