/*
 * Turns the arguments into an exit code. --version prints and ends, --selftest runs the self test,
 * and anything else launches the interface. An exception escaping the launch is reported and gives
 * 1.
 */
#include "app/command_line.h"

#include <cstdio>

#include "app/launch.h"
#include "app/self_test.h"
#include "base/unhandled_failure.h"
#include "base/version.h"

namespace orvane::app {

QStringList path_arguments(const QStringList& arguments) {
    QStringList paths;
    // Index 0 is the program path; every argument starting with "--", known or not, is left out.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1String("--"))) paths << arguments[i];
    }
    return paths;
}

int run_main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // --version wins wherever it appears, before --selftest or any path.
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("%s\n", VERSION);
        std::fflush(stdout);
        return 0;
    }
    const QStringList paths = path_arguments(arguments);
    if (arguments.contains(QStringLiteral("--selftest"))) return selftest(argc, argv, paths);
    try {
        return launch(argc, argv, paths);
    } catch (...) {
        report_unhandled(std::current_exception());
        return 1;
    }
}

}  // namespace orvane::app
