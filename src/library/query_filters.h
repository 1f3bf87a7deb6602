#pragma once

// The pieces of a catalogue query's plan: its conditions, each filter in the forms that let or
// keep SQLite from using the filter's own index, and the count of the rows they all keep.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "library/sqlite_connection.h"
#include "library/sqlite_statement.h"

namespace orvane::library {

// Conditions joined by AND, with their parameters in order.
struct Where {
    QStringList conditions{QStringLiteral("1=1")};
    QVariantList parameters;
    void add(const QString& condition, const QVariantList& values) {
        conditions << condition;
        parameters << values;
    }
    void add(const Where& other) {
        conditions << other.conditions.mid(1);
        parameters << other.parameters;
    }
    bool empty() const { return conditions.size() == 1; }
    QString text() const { return conditions.join(QStringLiteral(" AND ")); }
};

void bind_all(Statement& statement, const QVariantList& parameters, int first = 1);

qint64 single_integer(Connection& db, const QString& sql, const QVariantList& parameters = {});

// A folder and everything below it as ranges of the folder column: the folder itself, and the
// folders that begin with its prefix, which sort from the prefix up to the prefix with its final
// separator raised by one. Exactly the rows the subtree condition keeps, and each range is one
// walk of the image_folder index.
struct FolderRanges {
    QString root;
    QString prefix;
    QString above;
};

// The ranges of `folder` (any form; made canonical here).
FolderRanges folder_ranges(const QString& folder);

// One filter of the query in its two forms: `counted` lets SQLite find the matching rows by the
// filter's own index; `walked` hides that index (a unary plus makes a column useless for an
// index), so that a page walks the index of its order and tests the filter row by row.
struct Filter {
    enum class Kind { Other, Text, Folder, NoPosition };
    Kind kind = Kind::Other;
    Where counted;
    Where walked;
    // Text: the test on the path alone, which the indexes of the orders and dates hold, and the
    // test that needs the row; `walked` is the two together.
    Where on_path{};
    Where on_row{};
    // Favourites and modification dates: the filter's index holds the path too.
    bool path_indexed = false;
    QString phrase{};         // Text: the trigram query, when the trigram index serves it
    qint64 hits = 0;          // Text: the rows holding the text, when known
    bool hits_known = false;  // Text: `hits` is the number of rows the text alone keeps
    FolderRanges ranges{};    // Folder
    // A statement that counts this filter's rows when it is the only filter (from a table of
    // its own, without reading `images`); empty when the general count serves.
    QString alone_count{};
    QVariantList alone_parameters{};
    // Beside other filters, a count tests this one's walked form on the rows they find.
    bool tested_in_counts = false;
    // The walked form for a long walk, when another one suits it better (empty otherwise).
    Where walked_far{};
    // The walked test reads a column that no order's index holds.
    bool reads_row = false;
};

// The count of the rows that all filters keep.
qint64 count_matching(Connection& db, const QList<Filter>& filters, qint64 small_share);

}  // namespace orvane::library
