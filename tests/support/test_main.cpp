#include <gtest/gtest.h>

#include <QApplication>

// Sanitizer reports carry the stack that led to them.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

int main(int argc, char** argv) {
    // Logs and state of the program under test stay in the build tree, never in the user's home.
    qputenv("XDG_STATE_HOME", ORVANE_TEST_STATE_HOME);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
