#pragma once

#include <exception>

#include <QString>

namespace orvane::app {

// The stack of the place that threw the failure (of the place that caught it when that is not
// known), followed by "<type>: <message>".
QString describe_failure(std::exception_ptr failure);

// Logs "erro não tratado:" with the description on "orvanephotos" at ERROR level, then hands the
// text to the default handling (standard error).
void report_unhandled(std::exception_ptr failure);

// Routes exceptions that escape everything (std::terminate) through report_unhandled.
void install_unhandled_failure_hook();

}  // namespace orvane::app
