#pragma once

#include <functional>

#include <QByteArray>
#include <QStringList>

namespace orvane::decoders {

// The body of a decoder helper program: serves requests (helper_frames.h) read on standard input
// until it ends, handing each one's arguments and input to work and writing what work returns on
// standard output; a LoadError from work becomes a refusal with its text. On the command line,
// "--cpu-seconds N" bounds the processor time of each request and "--address-space BYTES" the
// process's virtual memory (either passed kills the process). Whatever
// the library prints on standard error goes to /dev/null.
int helper_main(
    int argc, char** argv,
    const std::function<QByteArray(const QStringList& arguments, const QByteArray& input)>& work);

}  // namespace orvane::decoders
