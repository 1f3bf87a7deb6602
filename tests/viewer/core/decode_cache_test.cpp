#include <gtest/gtest.h>

#include "viewer/loading/decode_cache.h"

using orvane::viewer::DecodeCache;
using orvane::viewer::RecordPtr;
using orvane::viewer::ViewerRecord;

namespace {

// A record whose frames hold about kib KiB (one frame per entry of kibs).
RecordPtr record(std::initializer_list<int> kibs) {
    auto r = std::make_shared<ViewerRecord>();
    for (const int kib : kibs)
        r->frames.append(QImage(256, kib, QImage::Format_ARGB32));  // 1 KiB a line
    return r;
}

TEST(DecodeCache, SizeCountsEveryFrameAndFailuresCountNothing) {
    DecodeCache cache(1 << 30);
    cache.put("a", record({10, 20}), {});
    auto failed = std::make_shared<ViewerRecord>();
    failed->error = "broken";
    cache.put("b", failed, {});
    EXPECT_EQ(cache.total_bytes(), 30 * 1024);
    cache.remove("a");
    EXPECT_EQ(cache.total_bytes(), 0);
    EXPECT_EQ(cache.count(), 1);
}

TEST(DecodeCache, EvictsLeastRecentlyUsedFirst) {
    DecodeCache cache(100 * 1024);
    cache.put("a", record({40}), {});
    cache.put("b", record({40}), {});
    EXPECT_TRUE(cache.take_use("a"));  // a is now the most recent
    cache.put("c", record({40}), {});
    EXPECT_EQ(cache.paths(), (QStringList{"a", "c"}));
    EXPECT_EQ(cache.total_bytes(), 80 * 1024);
}

TEST(DecodeCache, NeverEvictsTheShownRecordEvenOverBudget) {
    DecodeCache cache(100 * 1024);
    cache.put("x", record({10}), "big");
    cache.put("big", record({150}), "big");  // over the budget alone
    EXPECT_EQ(cache.paths(), (QStringList{"big"}));
    // A neighbour decoded just after it is evicted itself.
    cache.put("next", record({10}), "big");
    EXPECT_EQ(cache.paths(), (QStringList{"big"}));
    // Without protection the last record standing stays.
    cache.put("other", record({150}), {});
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.paths(), (QStringList{"other"}));
}

TEST(DecodeCache, ReplacingAPathKeepsTheTotalRight) {
    DecodeCache cache(1 << 30);
    cache.put("a", record({10}), {});
    cache.put("a", record({30}), {});
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.total_bytes(), 30 * 1024);
    EXPECT_FALSE(cache.take_use("missing"));
}

TEST(DecodeCache, RenderedPagesCountUnlessTheyAreAFrame) {
    DecodeCache cache(100 * 1024);
    RecordPtr doc = record({10});
    doc->pages.emplace_back(0, doc->frames.first());  // the first frame itself: no new pixels
    cache.put("doc", doc, "doc");
    cache.put("other", record({30}), "doc");
    EXPECT_EQ(cache.total_bytes(), 40 * 1024);
    // Pages rendered while the document is on display grow it past the budget: the other
    // record goes, the document stays.
    doc->pages.emplace_back(1, QImage(256, 50, QImage::Format_ARGB32));
    doc->pages.emplace_back(2, QImage(256, 50, QImage::Format_ARGB32));
    EXPECT_EQ(cache.recount("doc", "doc"), 1);
    EXPECT_EQ(cache.paths(), (QStringList{"doc"}));
    EXPECT_EQ(cache.total_bytes(), 110 * 1024);
    EXPECT_EQ(cache.recount("missing", "doc"), 0);
    cache.remove("doc");
    EXPECT_EQ(cache.total_bytes(), 0);
}

}  // namespace
