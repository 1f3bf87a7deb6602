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

// What one name or folder adds: its short texts (sorted, distinct) and its trigrams. A text
// shorter than three characters has no trigram, so its short texts cannot be found by trigrams.
void split(const std::vector<char32_t>& points, std::vector<Key>& keys,
           std::unordered_set<Trigram>& trigrams, std::unordered_set<Key>& untrigrammed) {
    keys_of(points, keys);
    for (std::size_t i = 0; i + 2 < points.size(); ++i)
        trigrams.insert(trigram_of(points[i], points[i + 1], points[i + 2]));
    if (points.size() < 3) untrigrammed.insert(keys.begin(), keys.end());
}

// The trigram index's query of one phrase per trigram, any of them.
QString trigram_query(const std::vector<Trigram>& trigrams) {
    QStringList phrases;
    for (const Trigram trigram : trigrams) {
        const char32_t points[3] = {static_cast<char32_t>(trigram & 0x1FFFFF),
                                    static_cast<char32_t>((trigram >> 21) & 0x1FFFFF),
                                    static_cast<char32_t>(trigram >> 42)};
        phrases << u'"' + QString::fromUcs4(points, 3).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return phrases.join(QStringLiteral(" OR "));
}

struct FolderTexts {
    std::vector<Key> keys;  // sorted
    qint64 rows = 0;
};

// A text held by at most this share of the rows (1/32) gets its trigram query: a page of it
// would otherwise read most rows to find its few.
constexpr qint64 FEW_ROWS_DIVISOR = 32;
// Past this many trigrams the query costs more than the rows it spares.
constexpr std::size_t MOST_TRIGRAMS = 256;

// The trigrams that hold each text of at most `few` rows (up to one more than MOST_TRIGRAMS):
// the rows of the text are those of any of them.
std::unordered_map<Key, std::vector<Trigram>> holders_of_rare(
    const std::unordered_set<Trigram>& trigrams, const std::unordered_map<Key, qint64>& counts,
    const std::unordered_set<Key>& untrigrammed, qint64 few) {
    std::unordered_map<Key, std::vector<Trigram>> holders;
    auto rare = [&](Key key) {
        const auto found = counts.find(key);
        return found != counts.end() && found->second <= few && !untrigrammed.contains(key);
    };
    for (const Trigram trigram : trigrams) {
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

// The short texts of every row, with the trigrams of those of few rows; nothing when cancelled
// or when a text is not well-formed.
struct Tally {
    std::unordered_map<Key, qint64> counts;
    std::unordered_map<Key, std::vector<Trigram>> holders;
};

std::optional<Tally> tally_rows(Connection& db, const CancelFlag& cancel) {
    Tally tally;
    // Rows of one folder mostly follow one another; a folder's texts are split once and
    // counted once for all its rows, and a name adds only the texts its folder lacks.
    std::unordered_map<std::string, FolderTexts> folders;
    std::unordered_set<Trigram> trigrams;
    std::unordered_set<Key> untrigrammed;
    FolderTexts* folder = nullptr;
    std::string_view folder_text;
    std::vector<char32_t> points;
    std::vector<Key> keys;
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
                split(points, folder->keys, trigrams, untrigrammed);
            }
        }
        ++folder->rows;
        if (!lowered_code_points(rows.utf8_view(1), points)) return std::nullopt;
        split(points, keys, trigrams, untrigrammed);
        for (const Key key : keys) {
            if (!std::binary_search(folder->keys.begin(), folder->keys.end(), key))
                ++tally.counts[key];
        }
    }
    for (const auto& [text, entry] : folders) {
        for (const Key key : entry.keys) tally.counts[key] += entry.rows;
    }
    tally.holders =
        holders_of_rare(trigrams, tally.counts, untrigrammed, total_rows / FEW_ROWS_DIVISOR);
    return tally;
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
        // A text absent from the counts was in no row.
        if (find.step()) count = {find.integer(0), find.is_null(1) ? QString() : find.text(1)};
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
    db.execute("UPDATE image_text_changes SET counted=count");
    db.commit();
}

}  // namespace orvane::library
