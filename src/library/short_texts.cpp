#include "library/short_texts.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QStringList>

#include "library/sqlite_statement.h"

namespace orvane::library {
namespace {

// A text of one or two characters as one number: each code point plus one, the second shifted
// past the first (22 bits each), 0 for an absent second character.
using Key = quint64;

Key key_of(char32_t first, char32_t second) {
    return (Key(first) + 1) | (second == 0 ? 0 : (Key(second) + 1) << 22);
}

// The code points of UTF-8 text lower-cased as SQLite's lower() does (ASCII letters alone), or
// false when the text is not well-formed UTF-8: SQLite then splits its characters otherwise,
// and the counts are not made.
bool lowered_code_points(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t point = 0;
        std::size_t length = 1;
        if (lead < 0x80) {
            point = lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past Unicode's range are not characters.
        if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
            (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF || point == 0)
            return false;
        out.push_back(point);
        i += length;
    }
    return true;
}

// The distinct texts of one and two characters of `points`, sorted.
void keys_of(const std::vector<char32_t>& points, std::vector<Key>& out) {
    out.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.push_back(key_of(points[i], 0));
        if (i + 1 < points.size()) out.push_back(key_of(points[i], points[i + 1]));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

QString text_of(Key key) {
    char32_t points[2] = {static_cast<char32_t>((key & 0x3FFFFF) - 1), 0};
    const Key second = key >> 22;
    const qsizetype length = second == 0 ? 1 : 2;
    if (second != 0) points[1] = static_cast<char32_t>(second - 1);
    return QString::fromUcs4(points, length);
}

// Three characters as one number, 21 bits each (no code point needs more).
using Trigram = quint64;

Trigram trigram_of(char32_t a, char32_t b, char32_t c) {
    return Trigram(a) | Trigram(b) << 21 | Trigram(c) << 42;
}

QString trigram_text(Trigram trigram) {
    const char32_t points[3] = {static_cast<char32_t>(trigram & 0x1FFFFF),
                                static_cast<char32_t>((trigram >> 21) & 0x1FFFFF),
                                static_cast<char32_t>(trigram >> 42)};
    return QString::fromUcs4(points, 3);
}

// What one name or folder adds: its short texts and its trigrams (each sorted, distinct). A
// text shorter than three characters has no trigram, so its short texts cannot be found by
// trigrams.
void split(const std::vector<char32_t>& points, std::vector<Key>& keys,
           std::vector<Trigram>& trigrams, std::unordered_set<Key>& untrigrammed) {
    keys_of(points, keys);
    trigrams.clear();
    for (std::size_t i = 0; i + 2 < points.size(); ++i)
        trigrams.push_back(trigram_of(points[i], points[i + 1], points[i + 2]));
    std::sort(trigrams.begin(), trigrams.end());
    trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());
    if (points.size() < 3) untrigrammed.insert(keys.begin(), keys.end());
}

// The trigram index's query of one phrase per trigram, any of them.
QString trigram_query(const std::vector<Trigram>& trigrams) {
    QStringList phrases;
    for (const Trigram trigram : trigrams)
        phrases << u'"' + trigram_text(trigram).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return phrases.join(QStringLiteral(" OR "));
}

// The trigrams of a query that trigram_query made; nothing when the text is not of that form.
std::optional<std::vector<Trigram>> trigrams_of_query(const QString& query) {
    const QList<uint> points = query.toUcs4();
    const qsizetype size = points.size();
    std::vector<Trigram> trigrams;
    qsizetype i = 0;
    while (i < size) {
        if (!trigrams.empty()) {
            for (const char separator : std::string_view(" OR ")) {
                if (i >= size || points[i] != static_cast<uint>(separator)) return std::nullopt;
                ++i;
            }
        }
        if (i >= size || points[i] != u'"') return std::nullopt;
        ++i;
        std::vector<char32_t> phrase;
        for (;;) {
            if (i >= size) return std::nullopt;
            if (points[i] == u'"') {
                if (i + 1 < size && points[i + 1] == u'"') {
                    phrase.push_back(U'"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            phrase.push_back(static_cast<char32_t>(points[i++]));
        }
        if (phrase.size() != 3) return std::nullopt;
        trigrams.push_back(trigram_of(phrase[0], phrase[1], phrase[2]));
    }
    return trigrams;
}

struct FolderTexts {
    std::vector<Key> keys;          // sorted
    std::vector<Trigram> trigrams;  // sorted
    qint64 rows = 0;
};

// A text held by at most this share of the rows (1/32) gets its trigram query: a page of it
// would otherwise read most rows to find its few. A text of three characters held by more is
// counted: the trigram index would read all of its rows to count them.
constexpr qint64 FEW_ROWS_DIVISOR = 32;
// Past this many trigrams the query costs more than the rows it spares.
constexpr std::size_t MOST_TRIGRAMS = 256;

// The trigrams that hold each text of at most `few` rows (up to one more than MOST_TRIGRAMS):
// the rows of the text are those of any of them.
std::unordered_map<Key, std::vector<Trigram>> holders_of_rare(
    const std::unordered_map<Trigram, qint64>& trigrams,
    const std::unordered_map<Key, qint64>& counts, const std::unordered_set<Key>& untrigrammed,
    qint64 few) {
    std::unordered_map<Key, std::vector<Trigram>> holders;
    auto rare = [&](Key key) {
        const auto found = counts.find(key);
        return found != counts.end() && found->second <= few && !untrigrammed.contains(key);
    };
    for (const auto& [trigram, rows] : trigrams) {
        const auto a = static_cast<char32_t>(trigram & 0x1FFFFF);
        const auto b = static_cast<char32_t>((trigram >> 21) & 0x1FFFFF);
        const auto c = static_cast<char32_t>(trigram >> 42);
        Key held[] = {key_of(a, 0), key_of(b, 0), key_of(c, 0), key_of(a, b), key_of(b, c)};
        std::sort(std::begin(held), std::end(held));
        const auto end = std::unique(std::begin(held), std::end(held));
        for (auto key = std::begin(held); key != end; ++key) {
            if (!rare(*key)) continue;
            std::vector<Trigram>& list = holders[*key];
            if (list.size() <= MOST_TRIGRAMS) list.push_back(trigram);
        }
    }
    return holders;
}

// Rows read between two looks at the cancel flag.
constexpr qint64 CANCEL_CHECK_ROWS = 4096;

// The short texts of every row, with the trigrams of those of few rows, and the rows of every
// trigram; nothing when cancelled or when a text is not well-formed.
struct Tally {
    std::unordered_map<Key, qint64> counts;
    std::unordered_map<Key, std::vector<Trigram>> holders;
    std::unordered_map<Trigram, qint64> trigrams;
    qint64 few = 0;  // rows of a text of few rows, at most
};

std::optional<Tally> tally_rows(Connection& db, const CancelFlag& cancel) {
    Tally tally;
    // Rows of one folder mostly follow one another; a folder's texts are split once and
    // counted once for all its rows, and a name adds only the texts its folder lacks.
    std::unordered_map<std::string, FolderTexts> folders;
    std::unordered_set<Key> untrigrammed;
    FolderTexts* folder = nullptr;
    std::string_view folder_text;
    std::vector<char32_t> points;
    std::vector<Key> keys;
    std::vector<Trigram> trigrams;
    Statement rows = db.prepare("SELECT folder,name FROM images");
    qint64 total_rows = 0;
    for (; rows.step(); ++total_rows) {
        if (total_rows % CANCEL_CHECK_ROWS == 0 && is_cancelled(cancel)) return std::nullopt;
        const std::string_view folder_now = rows.utf8_view(0);
        if (!folder || folder_now != folder_text) {
            auto [entry, added] = folders.try_emplace(std::string(folder_now));
            folder = &entry->second;
            folder_text = entry->first;
            if (added) {
                if (!lowered_code_points(folder_now, points)) return std::nullopt;
                split(points, folder->keys, folder->trigrams, untrigrammed);
            }
        }
        ++folder->rows;
        if (!lowered_code_points(rows.utf8_view(1), points)) return std::nullopt;
        split(points, keys, trigrams, untrigrammed);
        for (const Key key : keys) {
            if (!std::binary_search(folder->keys.begin(), folder->keys.end(), key))
                ++tally.counts[key];
        }
        for (const Trigram trigram : trigrams) {
            if (!std::binary_search(folder->trigrams.begin(), folder->trigrams.end(), trigram))
                ++tally.trigrams[trigram];
        }
    }
    for (const auto& [text, entry] : folders) {
        for (const Key key : entry.keys) tally.counts[key] += entry.rows;
        for (const Trigram trigram : entry.trigrams) tally.trigrams[trigram] += entry.rows;
    }
    tally.few = total_rows / FEW_ROWS_DIVISOR;
    tally.holders = holders_of_rare(tally.trigrams, tally.counts, untrigrammed, tally.few);
    return tally;
}

// What the logged changes do to the counts: for every text that an old or a new name or folder
// holds, the rows gained less the rows lost, and the trigrams of the new texts holding it.
struct LoggedChanges {
    std::unordered_map<Key, qint64> rows;
    // The same for the texts of three characters.
    std::unordered_map<Trigram, qint64> trigram_rows;
    std::unordered_map<Key, std::unordered_set<Trigram>> trigrams;
    // Texts held by a new name or folder too short for a trigram.
    std::unordered_set<Key> untrigrammed;
};

// The log's changes, split as tally_rows splits the rows; nothing when a text is not well-formed.
std::optional<LoggedChanges> read_log(Connection& db) {
    LoggedChanges changes;
    std::vector<char32_t> points;
    std::vector<Key> keys;
    std::vector<Key> row_keys;
    std::vector<Trigram> trigrams;
    std::vector<Trigram> row_trigrams;
    std::unordered_set<Key> ignored;  // texts of old names too short for a trigram
    Statement log =
        db.prepare("SELECT old_name,old_folder,new_name,new_folder FROM image_text_log");
    while (log.step()) {
        // Columns 0 and 1 hold the row as it was (NULL for a new row), 2 and 3 as it is now
        // (NULL for a removed one).
        for (const int side : {0, 2}) {
            if (log.is_null(side)) continue;
            row_keys.clear();
            row_trigrams.clear();
            for (const int column : {side, side + 1}) {
                if (!lowered_code_points(log.utf8_view(column), points)) return std::nullopt;
                split(points, keys, trigrams, side == 0 ? ignored : changes.untrigrammed);
                row_keys.insert(row_keys.end(), keys.begin(), keys.end());
                row_trigrams.insert(row_trigrams.end(), trigrams.begin(), trigrams.end());
                if (side == 0) continue;
                for (const Trigram trigram : trigrams) {
                    const auto a = static_cast<char32_t>(trigram & 0x1FFFFF);
                    const auto b = static_cast<char32_t>((trigram >> 21) & 0x1FFFFF);
                    const auto c = static_cast<char32_t>(trigram >> 42);
                    for (const Key key :
                         {key_of(a, 0), key_of(b, 0), key_of(c, 0), key_of(a, b), key_of(b, c)})
                        changes.trigrams[key].insert(trigram);
                }
            }
            // A row counts once for a text that both its name and its folder hold.
            const qint64 change = side == 0 ? -1 : 1;
            std::sort(row_keys.begin(), row_keys.end());
            row_keys.erase(std::unique(row_keys.begin(), row_keys.end()), row_keys.end());
            for (const Key key : row_keys) changes.rows[key] += change;
            std::sort(row_trigrams.begin(), row_trigrams.end());
            row_trigrams.erase(std::unique(row_trigrams.begin(), row_trigrams.end()),
                               row_trigrams.end());
            for (const Trigram trigram : row_trigrams) changes.trigram_rows[trigram] += change;
        }
    }
    return changes;
}

}  // namespace

std::optional<ShortTexts::Count> ShortTexts::rows_holding(Connection& db, const QString& text) {
    qint64 changes = 0;
    {
        // Usable when every change since the counting has its entry in the log.
        Statement current = db.prepare(
            "SELECT count-counted, count-counted=(SELECT count(*) FROM image_text_log)"
            " FROM image_text_changes");
        if (!current.step() || current.is_null(1) || current.integer(1) != 1) return std::nullopt;
        changes = current.integer(0);
    }
    Count count;
    {
        Statement find = db.prepare("SELECT rows,trigrams FROM image_short_texts WHERE text=?");
        find.bind(1, text);
        if (find.step()) {
            count = {find.integer(0), find.is_null(1) ? QString() : find.text(1)};
        } else if (text.toUcs4().size() > LONGEST) {
            // Texts of three characters are counted only when many rows hold them.
            return std::nullopt;
        }
        // A shorter text absent from the counts was in no row.
    }
    if (changes > 0) {
        // Each entry adds the row when its new texts hold the text and takes it away when its
        // old ones did.
        Statement changed = db.prepare(
            "SELECT coalesce(sum((coalesce(instr(new_name,?1),0)>0 OR "
            "coalesce(instr(new_folder,?1),0)>0)"
            " - (coalesce(instr(old_name,?1),0)>0 OR coalesce(instr(old_folder,?1),0)>0)),0)"
            " FROM image_text_log");
        changed.bind(1, text);
        if (changed.step()) count.rows += changed.integer(0);
        count.rows_changed = true;
    }
    return count;
}

void ShortTexts::refresh(Connection& db, const CancelFlag& cancel) {
    qint64 changes = 0;
    std::optional<Tally> tally;
    db.begin_read();
    {
        Statement state = db.prepare("SELECT count, count IS counted FROM image_text_changes");
        if (state.step() && state.integer(1) != 1) {
            changes = state.integer(0);
            tally = tally_rows(db, cancel);
        }
    }
    db.commit();
    if (!tally || is_cancelled(cancel)) return;
    db.begin_write();
    {
        // Rows written meanwhile make these counts old before they are stored.
        Statement state = db.prepare("SELECT count FROM image_text_changes");
        if (!state.step() || state.integer(0) != changes) {
            db.commit();
            return;
        }
    }
    db.execute("DELETE FROM image_short_texts");
    db.execute("DELETE FROM image_text_log");
    Statement insert =
        db.prepare("INSERT INTO image_short_texts(text,rows,trigrams) VALUES(?,?,?)");
    for (const auto& [key, rows] : tally->counts) {
        std::optional<QString> query;
        if (const auto found = tally->holders.find(key);
            found != tally->holders.end() && found->second.size() <= MOST_TRIGRAMS) {
            std::vector<Trigram>& list = found->second;
            std::sort(list.begin(), list.end());
            query = trigram_query(list);
        }
        insert.bind(1, text_of(key)).bind(2, rows).bind(3, query);
        insert.run();
    }
    for (const auto& [trigram, rows] : tally->trigrams) {
        if (rows <= tally->few) continue;
        insert.bind(1, trigram_text(trigram)).bind(2, rows).bind(3, std::optional<QString>());
        insert.run();
    }
    db.execute("UPDATE image_text_changes SET counted=count");
    db.commit();
}

void ShortTexts::keep_up(Connection& db, qint64 entries) {
    {
        Statement state = db.prepare(
            "SELECT count-counted, (SELECT count(*) FROM image_text_log) FROM image_text_changes");
        // Without counts, or with changes the log lacks, only a new counting helps.
        if (!state.step() || state.is_null(0) || state.integer(0) != state.integer(1) ||
            state.integer(1) < entries || state.integer(1) == 0)
            return;
    }
    const std::optional<LoggedChanges> changes = read_log(db);
    if (!changes) return;
    qint64 few = 0;
    {
        Statement rows = db.prepare("SELECT count(*) FROM images");
        if (rows.step()) few = rows.integer(0) / FEW_ROWS_DIVISOR;
    }
    Statement find = db.prepare("SELECT rows,trigrams FROM image_short_texts WHERE text=?");
    Statement write =
        db.prepare("INSERT OR REPLACE INTO image_short_texts(text,rows,trigrams) VALUES(?,?,?)");
    Statement forget = db.prepare("DELETE FROM image_short_texts WHERE text=?");
    for (const auto& [key, change] : changes->rows) {
        const QString text = text_of(key);
        qint64 rows = 0;
        // A text counted before keeps a trigram query only while the query holds every row of
        // the text; one that no row held had none to hold.
        std::optional<std::vector<Trigram>> trigrams = std::vector<Trigram>();
        find.bind(1, text);
        if (find.step()) {
            rows = find.integer(0);
            trigrams = find.is_null(1) ? std::nullopt : trigrams_of_query(find.text(1));
        }
        find.reset();
        rows += change;
        if (rows <= 0) {
            forget.bind(1, text);
            forget.run();
            continue;
        }
        std::optional<QString> query;
        if (trigrams && rows <= few && !changes->untrigrammed.contains(key)) {
            if (const auto added = changes->trigrams.find(key); added != changes->trigrams.end())
                trigrams->insert(trigrams->end(), added->second.begin(), added->second.end());
            std::sort(trigrams->begin(), trigrams->end());
            trigrams->erase(std::unique(trigrams->begin(), trigrams->end()), trigrams->end());
            if (!trigrams->empty() && trigrams->size() <= MOST_TRIGRAMS)
                query = trigram_query(*trigrams);
        }
        write.bind(1, text).bind(2, rows).bind(3, query);
        write.run();
    }
    // A text of three characters is counted only while many rows hold it: the counted ones
    // follow the changes, and one that no row holds any more is forgotten.
    Statement update = db.prepare("UPDATE image_short_texts SET rows=rows+? WHERE text=?");
    for (const auto& [trigram, change] : changes->trigram_rows) {
        if (change == 0) continue;
        const QString text = trigram_text(trigram);
        update.bind(1, change).bind(2, text);
        update.run();
    }
    db.execute("DELETE FROM image_short_texts WHERE rows<=0");
    db.execute("DELETE FROM image_text_log");
    db.execute("UPDATE image_text_changes SET counted=count");
}

}  // namespace orvane::library
