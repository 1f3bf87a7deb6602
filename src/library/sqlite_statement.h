#pragma once

#include <optional>
#include <string_view>

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace orvane::library {

// One prepared statement, finalised on destruction. Binding is 1-based like SQLite's; columns are
// 0-based and may also be read by name. Every SQLite failure throws DatabaseError.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, std::optional<double> value);
    Statement& bind(int index, const std::optional<QString>& value);
    Statement& bind(int index, const QVariant& value);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows (or ignores them) and resets it for the next use.
    void run();
    // Makes the statement ready to be bound and stepped again.
    void reset();

    int column_count() const;
    QString column_name(int column) const;
    bool is_null(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The text as SQLite stores it, UTF-8, without a copy: valid until the next step or reset.
    std::string_view utf8_view(int column) const;
    std::optional<QString> optional_text(int column) const;
    std::optional<double> optional_real(int column) const;
    // The value with its stored type; NULL gives an invalid QVariant.
    QVariant value(int column) const;
    QVariant value(const QString& column_name) const;

  private:
    [[noreturn]] void fail() const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace orvane::library
