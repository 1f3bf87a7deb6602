#pragma once

#include <functional>

#include <QByteArray>

namespace orvane::decoders {

// The body of a decoder helper program: reads standard input whole (when read_input; at most
// 2 GiB), hands it to work and writes what work returns on standard output; exit status 0. A
// LoadError from work ends it with status 1 and the error text on standard error. Whatever the
// library prints on standard error goes to /dev/null, so that only our own text reaches the
// viewer.
int helper_main(const std::function<QByteArray(const QByteArray& input)>& work,
                bool read_input = true);

}  // namespace orvane::decoders
