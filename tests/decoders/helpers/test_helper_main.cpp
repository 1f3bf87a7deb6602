// A helper program for the runner's tests: each request's first argument is its mode.
//   echo   writes its input back
//   fail   ends with an error text of its own
//   spin   computes forever
//   sleep  waits forever without computing
//   hog    takes 1 GiB in 64 MiB steps, touching every page, then says "ok"
//   abort  dies of a signal
//   pid    answers with its process id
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
    return helper_main(argc, argv,
                       [](const QStringList& arguments, const QByteArray& input) -> QByteArray {
                           const QString mode = arguments.value(0);
                           if (mode == "echo") return input;
                           if (mode == "pid") return QByteArray::number(qint64(getpid()));
                           if (mode == "fail")
                               throw LoadError(QStringLiteral("Teste: dados recusados"));
                           if (mode == "spin") {
                               volatile unsigned long n = 0;
                               for (;;) n = n + 1;
                           }
                           if (mode == "sleep") {
                               for (;;) pause();
                           }
                           if (mode == "hog") {
                               std::vector<std::vector<char>> blocks;
                               for (int i = 0; i < 16; ++i)
                                   blocks.emplace_back(std::size_t(64) << 20, char(i + 1));
                               return "ok";
                           }
                           if (mode == "abort") std::raise(SIGKILL);
                           throw LoadError(QStringLiteral("Teste: modo desconhecido"));
                       });
}
