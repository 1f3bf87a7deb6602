// A helper program for the runner's tests: "<mode>" on the command line.
//   echo   writes its input back
//   fail   ends with an error text of its own
//   spin   computes forever
//   sleep  waits forever without computing
//   hog    takes 1 GiB in 64 MiB steps, touching every page, then says "ok"
//   abort  dies of a signal
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <QByteArray>

#include "decoders/helpers/helper_main.h"
#include "decoders/load_error.h"

using orvane::decoders::helper_main;
using orvane::decoders::LoadError;

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    return helper_main([&mode](const QByteArray& input) -> QByteArray {
        if (mode == "echo") return input;
        if (mode == "fail") throw LoadError(QStringLiteral("Teste: dados recusados"));
        if (mode == "spin") {
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        }
        if (mode == "sleep") {
            for (;;) pause();
        }
        if (mode == "hog") {
            std::vector<std::vector<char>> blocks;
            for (int i = 0; i < 16; ++i) blocks.emplace_back(std::size_t(64) << 20, char(i + 1));
            return "ok";
        }
        if (mode == "abort") std::raise(SIGKILL);
        throw LoadError(QStringLiteral("Teste: modo desconhecido"));
    });
}
