/*
 * Table-driven tests for changed_keywords and hierarchy_in_step. Each case gives its inputs and
 * the exact expected list, and SCOPED_TRACE names the case that fails.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "writers/keyword_edit.h"

using orvane::decoders::KeywordChange;
using namespace orvane::viewer;

namespace {

TEST(KeywordEdit, ChangesStartFromTheHeldKeywordsAndStayClean) {
    // The held list carries padding, an empty entry and a duplicate, so every kind of change is
    // seen to trim, drop empties and deduplicate, keeping the first occurrence.
    const QStringList held = {"praia", " sol ", "", "praia", "Recife"};
    struct Case {
        const char* name;
        KeywordChange change;
        QStringList given, expected;
    };
    // Keep ignores given. Replace trims " mar" into a duplicate and keeps one copy. Add appends
    // only keywords not already held, so sol is skipped. Remove matches after trimming, ignores
    // absent names and compares case exactly.
    const Case cases[] = {
        {"keep cleans", KeywordChange::Keep, {"mar"}, {"praia", "sol", "Recife"}},
        {"replace", KeywordChange::Replace, {"mar", " mar", "céu"}, {"mar", "céu"}},
        {"replace with nothing", KeywordChange::Replace, {}, {}},
        {"add after the held",
         KeywordChange::Add,
         {"mar", "sol"},
         {"praia", "sol", "Recife", "mar"}},
        {"remove", KeywordChange::Remove, {"sol ", "ausente"}, {"praia", "Recife"}},
        {"remove is case-sensitive", KeywordChange::Remove, {"recife"}, {"praia", "sol", "Recife"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed_keywords(held, c.change, c.given), c.expected);
    }
}

TEST(KeywordEdit, HierarchyFollowsTheFlatKeywords) {
    struct Case {
        const char* name;
        QStringList hierarchy, before, after, expected;
    };
    // Entries are paths separated by |. Removing the leaf Recife drops its whole path, and an
    // added mar becomes a top-level entry. An added Recife that already ends a path adds nothing,
    // while Pessoas|Ana, whose leaf was never held, stays after praia goes.
    const Case cases[] = {
        {"a removed leaf goes with its path",
         {"Lugares|Brasil|Recife", "praia"},
         {"Recife", "praia"},
         {"praia"},
         {"praia"}},
        {"an added keyword becomes a level of its own",
         {"Lugares|praia"},
         {"praia"},
         {"praia", "mar"},
         {"Lugares|praia", "mar"}},
        {"an added keyword that ends a path adds nothing",
         {"Lugares|Brasil|Recife"},
         {},
         {"Recife"},
         {"Lugares|Brasil|Recife"}},
        {"entries of keywords never held stay",
         {"Pessoas|Ana", "praia"},
         {"praia"},
         {},
         {"Pessoas|Ana"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hierarchy_in_step(c.hierarchy, c.before, c.after), c.expected);
    }
}

}  // namespace
