/*
 * Tests for format_bytes, group_thousands and start_task. start_task runs a function on the given
 * pool and reports back through a Signals carrier. Its value arrives through result, on the thread
 * that started it; an exception arrives through error with the exception's message, and no result
 * is sent.
 */
#include <stdexcept>

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "gallery/format_bytes.h"
#include "gallery/task.h"
#include "gallery_test_support.h"

namespace orvane::gallery {
namespace {

// Units step by 1024, always with one decimal: 1023 stays in bytes, and 1536 is 1.5 KiB. TiB is
// the largest unit, so 2048 TiB is printed as it is.
TEST(FormatBytes, BinaryUnitsWithOneDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048576, "1.0 MiB"},
        {2516582, "2.4 MiB"},
        {1073741824.0 * 3.5, "3.5 GiB"},
        {1099511627776.0, "1.0 TiB"},
        {1099511627776.0 * 2048, "2048.0 TiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_bytes(c.value).toStdString(), c.text) << c.value;
}

// Digits are grouped in threes from the right, and a minus sign stays in front of the groups.
TEST(FormatBytes, ThousandsGroupedByCommas) {
    const struct {
        qint64 value;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},           {1000, "1,000"},
                 {12345, "12,345"}, {1234567, "1,234,567"}, {-4500, "-4,500"}};
    for (const auto& c : cases) EXPECT_EQ(group_thousands(c.value).toStdString(), c.text);
}

// A value or a failure comes back on the interface thread through the right signal.
TEST(Task, ReportsResultOrErrorOnTheInterfaceThread) {
    QThreadPool pool;
    Signals carrier;
    QThread* result_thread = nullptr;
    QVariant value;
    QString message;
    int results = 0;
    int errors = 0;
    // The carrier lives on this thread and is given as the context object, so each lambda runs
    // here. result_thread records where the value arrived.
    QObject::connect(&carrier, &Signals::result, &carrier, [&](const QVariant& v) {
        ++results;
        value = v;
        result_thread = QThread::currentThread();
    });
    QObject::connect(&carrier, &Signals::error, &carrier, [&](const QString& m) {
        ++errors;
        message = m;
    });

    start_task(
        &pool, [] { return QVariant(42); }, &carrier);
    ASSERT_TRUE(testing::wait_for([&] { return results == 1; }));
    EXPECT_EQ(value.toInt(), 42);
    EXPECT_EQ(result_thread, QThread::currentThread());

    start_task(
        &pool, []() -> QVariant { throw std::runtime_error("disco cheio"); }, &carrier);
    ASSERT_TRUE(testing::wait_for([&] { return errors == 1; }));
    EXPECT_EQ(message, QStringLiteral("disco cheio"));
    // Draining the pool and waiting a little gives any late result time to arrive before the
    // results are counted.
    pool.waitForDone();
    QTest::qWait(20);
    EXPECT_EQ(results, 1) << "a failed task emits no result";
}

}  // namespace
}  // namespace orvane::gallery
