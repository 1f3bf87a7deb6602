#pragma once

#include <QString>

namespace orvane::testing {

// A committed fixture under tests/fixtures.
QString fixture(const QString& relative);
// The shared sample corpus, or an empty string when it is absent (tests then skip).
QString samples_dir();
// A folder of the shared corpus (conformance, real), or an empty string when it is absent.
QString corpus_dir(const QString& name);
// The built program.
QString program_path();

}  // namespace orvane::testing

// Skips the current test with a clear message when the sample corpus is missing.
#define ORVANE_REQUIRE_SAMPLES()                                                       \
    do {                                                                               \
        if (orvane::testing::samples_dir().isEmpty())                                  \
            GTEST_SKIP() << "sample folder ../shared/samples is absent; test skipped"; \
    } while (0)
