#pragma once

#include <QString>

namespace orvane::app {

// The stack of the place that threw the exception object at `object` (the address of the thrown
// object itself, its most derived type), as "Traceback" lines innermost last, when it is among the
// last exceptions thrown in the process; empty otherwise. Every C++ throw of the program records
// its stack, so that a failure reported far from where it arose still shows where that was.
QString raised_stack(const void* object);

// The stack of the calling place, in the same form.
QString current_stack();

}  // namespace orvane::app
