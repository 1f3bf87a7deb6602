#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "decoders/codec/decoding_scope.h"

namespace orvane::decoders {

// The bounds a decoder helper program runs under. A helper that passes one of them is killed
// and the request fails with an error text; the viewer goes on.
struct HelperLimits {
    std::uint64_t address_space = std::uint64_t(3) << 30;  // bytes of virtual memory
    int deadline_ms = 60'000;                              // wall clock; CPU time likewise
};

// The limits of every helper request: the defaults above (the deadline three times as long in a
// sanitizer build, whose code runs that much slower), the deadline shortened (never lengthened)
// by ORVANE_HELPER_DEADLINE_MS, which the tests of runaway files set.
HelperLimits helper_limits();

// One request to a helper program: its arguments, the bytes for its standard input and what to
// call it in error texts ("JPEG XR"). The decode's cancel flag (the one of the decoding scope
// open on this thread by default) kills the helper at once when set.
struct HelperRequest {
    QString program;  // absolute path (see helper_program_path)
    QStringList arguments;
    QByteArray input;
    QString label;
    HelperLimits limits = helper_limits();
    CancelFlag cancel = DecodingScope::current_cancel();
};

// Runs the helper to its end and returns what it wrote on standard output. Blocks the calling
// thread (a decode worker, never the interface thread) while polling the cancel flag and the
// deadline. Throws LoadError with "<label>: <text>": the helper's own error text (exit status 1,
// text on standard error), or the reason it was stopped or died.
QByteArray run_helper(const HelperRequest& request);

// A helper program of this build by name: beside the program, in its installed helper folder,
// or (only outside an installed tree) where the build put it.
QString helper_program_path(const char* name, const char* build_path);

}  // namespace orvane::decoders
