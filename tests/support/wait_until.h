#pragma once

#include <functional>

namespace orvane::testing {

// Runs the event loop until done() holds or ms pass; true when it held.
bool wait_until(const std::function<bool()>& done, int ms = 8000);

}  // namespace orvane::testing
