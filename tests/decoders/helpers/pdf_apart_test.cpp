#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "../hostile/runaway_recipes.h"
#include "decoders/engines/pdf_engine.h"
#include "decoders/load_error.h"
#include "support/env_guard.h"
#include "support/test_paths.h"

using namespace orvane::decoders;

// A page that draws for minutes holds up no other document: an ordinary page renders while it
// runs, and the runaway itself ends with an error at its deadline.
TEST(PdfApart, ARunawayPageDoesNotHoldUpAnotherDocument) {
    // Long enough for the ordinary page, short enough for a test.
    const orvane::testing::EnvGuard deadline("ORVANE_HELPER_DEADLINE_MS", "5000");
    QTemporaryDir dir;
    const QString runaway = dir.filePath(QStringLiteral("forms.pdf"));
    {
        QFile file(runaway);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(orvane::testing::pdf_nested_forms(40));
    }
    std::atomic<bool> runaway_done = false;
    std::string runaway_error;
    std::thread slow([&] {
        try {
            pdf_render(runaway, 0, 300);
        } catch (const LoadError& error) {
            runaway_error = error.text().toStdString();
        }
        runaway_done = true;
    });
    const RenderedPage page =
        pdf_render(orvane::testing::fixture(QStringLiteral("media/three_pages.pdf")), 1, 300);
    const bool ordinary_first = !runaway_done;
    slow.join();
    EXPECT_EQ(page.page_count, 3);
    EXPECT_EQ(std::max(page.image.width(), page.image.height()), 300);
    EXPECT_TRUE(ordinary_first) << "the ordinary page waited for the runaway one";
    EXPECT_EQ(runaway_error.rfind("PDF: ", 0), 0u) << runaway_error;
}
