#include "library/short_texts.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct FolderTexts {
    std::vector<Key> keys;  // sorted
    qint64 rows = 0;
};

// Rows read between two looks at the cancel flag.
constexpr qint64 CANCEL_CHECK_ROWS = 4096;

}  // namespace

std::optional<qint64> ShortTexts::rows_holding(Connection& db, const QString& text) {
    {
        Statement current = db.prepare("SELECT count IS counted FROM image_text_changes");
        if (!current.step() || current.integer(0) != 1) return std::nullopt;
    }
    Statement find = db.prepare("SELECT rows FROM image_short_texts WHERE text=?");
    find.bind(1, text);
    // A text absent from the counts is in no row.
    return find.step() ? find.integer(0) : 0;
}

void ShortTexts::refresh(Connection& db, const CancelFlag& cancel) {
    qint64 changes = 0;
    std::unordered_map<Key, qint64> counts;
    {
        db.begin_read();
        {
            Statement state = db.prepare("SELECT count, count IS counted FROM image_text_changes");
            if (!state.step() || state.integer(1) == 1) {
                db.commit();
                return;
            }
            changes = state.integer(0);
        }
        // Rows of one folder mostly follow one another; a folder's texts are split once and
        // counted once for all its rows, and a name adds only the texts its folder lacks.
        std::unordered_map<std::string, FolderTexts> folders;
        FolderTexts* folder = nullptr;
        std::string_view folder_text;
        std::vector<char32_t> points;
        std::vector<Key> keys;
        Statement rows = db.prepare("SELECT folder,name FROM images");
        for (qint64 row = 0; rows.step(); ++row) {
            if (row % CANCEL_CHECK_ROWS == 0 && is_cancelled(cancel)) {
                db.commit();
                return;
            }
            const std::string_view folder_now = rows.utf8_view(0);
            if (!folder || folder_now != folder_text) {
                auto [entry, added] = folders.try_emplace(std::string(folder_now));
                folder = &entry->second;
                folder_text = entry->first;
                if (added) {
                    if (!lowered_code_points(folder_now, points)) {
                        db.commit();
                        return;
                    }
                    keys_of(points, folder->keys);
                }
            }
            ++folder->rows;
            if (!lowered_code_points(rows.utf8_view(1), points)) {
                db.commit();
                return;
            }
            keys_of(points, keys);
            for (const Key key : keys) {
                if (!std::binary_search(folder->keys.begin(), folder->keys.end(), key))
                    ++counts[key];
            }
        }
        for (const auto& [text, entry] : folders) {
            for (const Key key : entry.keys) counts[key] += entry.rows;
        }
        db.commit();
    }
    if (is_cancelled(cancel)) return;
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
    Statement insert = db.prepare("INSERT INTO image_short_texts(text,rows) VALUES(?,?)");
    for (const auto& [key, rows] : counts) {
        insert.bind(1, text_of(key)).bind(2, rows);
        insert.run();
    }
    db.execute("UPDATE image_text_changes SET counted=count");
    db.commit();
}

}  // namespace orvane::library
