// A failure's description shows the stack of the place that threw it, also when it is described
// far from there: after the unwinding, on another thread, or for a thrown value of no class.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/unhandled_failure.h"

// Outside any unnamed namespace and never inlined, so that the stack names them.
[[gnu::noinline]] void orvane_test_throws_a_runtime_error() {
    throw std::runtime_error("falha lá no fundo");
}
[[gnu::noinline]] void orvane_test_throws_a_number() {
    throw 42;
}

namespace {

std::exception_ptr caught_here(void (*raise)()) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

std::exception_ptr caught_on_another_thread(void (*raise)()) {
    std::exception_ptr failure;
    std::thread([&] { failure = caught_here(raise); }).join();
    return failure;
}

}  // namespace

TEST(RaisedStack, TheDescriptionShowsWhereTheFailureWasThrown) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        const char* thrower;
        const char* what;
    };
    const Case cases[] = {
        {"same thread", caught_here(orvane_test_throws_a_runtime_error),
         "orvane_test_throws_a_runtime_error", "std::runtime_error: falha lá no fundo"},
        {"other thread", caught_on_another_thread(orvane_test_throws_a_runtime_error),
         "orvane_test_throws_a_runtime_error", "std::runtime_error: falha lá no fundo"},
        {"not a class", caught_here(orvane_test_throws_a_number), "orvane_test_throws_a_number",
         "int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.failure);
        const QString text = orvane::app::describe_failure(c.failure);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Traceback (most recent call last):")));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.thrower))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + QString::fromUtf8(c.what)))
            << text.toStdString();
    }
}

TEST(RaisedStack, AnExceptionNotThrownByThisProgramFallsBackToTheCatchingPlace) {
    // make_exception_ptr copies the object without a throw of ours on some runtimes, and throws
    // it on others: either way a stack is described.
    const QString text = orvane::app::describe_failure(
        std::make_exception_ptr(std::logic_error("feita sem lançar")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Traceback (most recent call last):\n  ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nstd::logic_error: feita sem lançar")));
}
