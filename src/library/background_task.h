#pragma once

#include <functional>
#include <thread>

namespace orvane::library {

// One piece of work at a time on a thread of its own: start() hands it over, wait() returns once
// it is done. The destructor waits too, so the work never outlives what it uses when its owner
// is destroyed (a failure unwinding the owner).
class BackgroundTask {
  public:
    BackgroundTask() = default;
    ~BackgroundTask() { wait(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Waits for the work under way, if any, then starts `work`, which must not throw.
    void start(std::function<void()> work) {
        wait();
        thread_ = std::thread(std::move(work));
    }
    void wait() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

}  // namespace orvane::library
