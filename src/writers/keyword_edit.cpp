/*
 * Keeps keyword lists tidy. clean_keywords trims and de-duplicates a list, changed_keywords
 * applies a KeywordChange to the held list and cleans the result, and hierarchy_in_step carries a
 * flat change into the pipe-separated hierarchy. All comparisons are exact and case-sensitive.
 */
#include "writers/keyword_edit.h"

#include <QSet>

namespace orvane::viewer {

namespace {

// The text after the last '|', trimmed; an entry with no '|' is returned whole, trimmed.
QString last_level(const QString& entry) {
    return entry.section(QLatin1Char('|'), -1).trimmed();
}

}  // namespace

QStringList clean_keywords(const QStringList& keywords) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& keyword : keywords) {
        const QString clean = keyword.trimmed();
        // Duplicates are found after trimming, so " Recife" and "Recife" count as one.
        if (clean.isEmpty() || seen.contains(clean)) continue;
        seen.insert(clean);
        out.append(clean);
    }
    return out;
}

QStringList changed_keywords(const QStringList& held, decoders::KeywordChange change,
                             const QStringList& given) {
    using decoders::KeywordChange;
    switch (change) {
        case KeywordChange::Keep:
            return clean_keywords(held);
        case KeywordChange::Replace:
            return clean_keywords(given);
        case KeywordChange::Add:
            return clean_keywords(held + given);
        // Both lists are cleaned first, so a given keyword with stray spaces still matches its
        // held form.
        case KeywordChange::Remove: {
            const QStringList gone = clean_keywords(given);
            QStringList out = clean_keywords(held);
            out.removeIf([&](const QString& keyword) { return gone.contains(keyword); });
            return out;
        }
    }
    // Reached only for a change value outside the cases above; the held keywords are kept.
    return clean_keywords(held);
}

QStringList hierarchy_in_step(const QStringList& hierarchy, const QStringList& before,
                              const QStringList& after) {
    QStringList out;
    for (const QString& entry : hierarchy) {
        const QString leaf = last_level(entry);
        // Example: entry "Lugares|Brasil|Recife" with before {Recife} and after {Olinda} is
        // dropped, and "Olinda" is then appended as its own entry. Had Recife stayed in after, the
        // entry would have stayed.
        if (before.contains(leaf) && !after.contains(leaf)) continue;
        out.append(entry);
    }
    for (const QString& keyword : after) {
        if (before.contains(keyword)) continue;
        const bool ends_one = std::any_of(out.begin(), out.end(), [&](const QString& entry) {
            return last_level(entry) == keyword;
        });
        if (!ends_one) out.append(keyword);
    }
    return out;
}

}  // namespace orvane::viewer
