#include "library/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvane::library {

void run_on_threads(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    // The caller takes items too: one helper fewer, and none for a single item.
    const std::size_t helpers =
        count < 2 ? 0 : std::min<std::size_t>(std::max(threads, 1) - 1, count - 1);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) pool.emplace_back(take);
    take();
    for (std::thread& thread : pool) thread.join();
}

}  // namespace orvane::library
