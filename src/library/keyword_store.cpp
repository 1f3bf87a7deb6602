/*
 * Keeps each catalogue row's keyword links up to date through four statements prepared once in the
 * constructor. add inserts each cleaned keyword's text, then links it to the row by that text.
 * remove unlinks by text. replace deletes every link of the row before adding the new list, so the
 * row ends up with exactly the cleaned list.
 */
#include "library/keyword_store.h"

#include <QSet>

namespace orvane::library {

KeywordStore::KeywordStore(Connection& db)
    : clear_(db.prepare("DELETE FROM image_keywords WHERE image=?")),
      add_text_(db.prepare("INSERT OR IGNORE INTO keywords(text) VALUES(?)")),
      link_(db.prepare("INSERT OR IGNORE INTO image_keywords(image,keyword) "
                       "SELECT ?,id FROM keywords WHERE text=?")),
      unlink_(db.prepare("DELETE FROM image_keywords WHERE image=? AND keyword IN "
                         "(SELECT id FROM keywords WHERE text=?)")) {}

// Compares by case-folded text but keeps the first spelling met: {" Sky", "sky", ""} gives
// {"Sky"}.
QStringList KeywordStore::cleaned(const QStringList& keywords) {
    QStringList result;
    QSet<QString> seen;
    for (const QString& keyword : keywords) {
        const QString text = keyword.trimmed();
        if (text.isEmpty()) continue;
        const QString folded = text.toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        result << text;
    }
    return result;
}

void KeywordStore::replace(qint64 row, const QStringList& keywords) {
    clear_.bind(1, row);
    clear_.run();
    add(row, keywords);
}

void KeywordStore::add(qint64 row, const QStringList& keywords) {
    for (const QString& keyword : cleaned(keywords)) {
        add_text_.bind(1, keyword);
        add_text_.run();
        // The keyword's id is looked up again by its exact text, which the insert just above has
        // added when it was missing.
        link_.bind(1, row).bind(2, keyword);
        link_.run();
    }
}

void KeywordStore::remove(qint64 row, const QStringList& keywords) {
    for (const QString& keyword : cleaned(keywords)) {
        unlink_.bind(1, row).bind(2, keyword);
        unlink_.run();
    }
}

}  // namespace orvane::library
