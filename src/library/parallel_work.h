#pragma once

#include <cstddef>
#include <functional>

namespace orvane::library {

// Runs `work(i)` for every i below `count`, spread over up to `threads` threads of which the
// caller's is one, and returns when every call has returned. Items are handed out one at a time,
// so a slow one holds up no other. `work` must not throw.
void run_on_threads(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

}  // namespace orvane::library
