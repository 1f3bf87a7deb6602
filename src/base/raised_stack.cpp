#include "base/raised_stack.h"

#include <array>
#include <cstdlib>
#include <mutex>

#ifndef _WIN32
#include <dlfcn.h>
#include <execinfo.h>
#endif

#include "base/stack_text.h"

namespace orvane::app {

#ifdef _WIN32

QString raised_stack(const void*) {
    return {};
}
QString current_stack() {
    return {};
}

#else

namespace {

constexpr int MAX_FRAMES = 64;
// Enough for the failures in flight at once on every thread; older records are overwritten.
constexpr int KEPT = 64;

struct Raised {
    const void* object = nullptr;
    std::array<void*, MAX_FRAMES> frames{};
    int count = 0;
};

std::mutex raised_mutex;
std::array<Raised, KEPT> raised;
int next_slot = 0;

// The compiler's own declaration names the type information as void*.
using ThrowFunction = void (*)(void*, void*, void (*)(void*));

// The runtime's own throw (or the sanitizer's wrapper of it), found once.
ThrowFunction runtime_throw() {
    static const ThrowFunction found = [] {
        void* next = dlsym(RTLD_NEXT, "__cxa_throw");
        if (!next) next = dlsym(RTLD_DEFAULT, "__cxa_throw");
        return reinterpret_cast<ThrowFunction>(next);
    }();
    return found;
}

}  // namespace

QString raised_stack(const void* object) {
    if (!object) return {};
    Raised found;
    {
        std::lock_guard lock(raised_mutex);
        // Newest first: an address freed and used again belongs to the latest throw.
        for (int i = 1; i <= KEPT; ++i) {
            const Raised& entry = raised[(next_slot - i + KEPT) % KEPT];
            if (entry.object == object) {
                found = entry;
                break;
            }
        }
    }
    if (found.count < 1) return {};
    return stack_text(found.frames.data(), found.count);
}

QString current_stack() {
    std::array<void*, MAX_FRAMES> frames{};
    const int count = backtrace(frames.data(), MAX_FRAMES);
    return stack_text(frames.data(), count);
}

#endif

}  // namespace orvane::app

#ifndef _WIN32

// Every throw passes here first: its stack is recorded beside the object's address, then the
// runtime's own throw goes on as if nothing happened.
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    using namespace orvane::app;
    Raised entry;
    entry.object = object;
    entry.count = backtrace(entry.frames.data(), MAX_FRAMES);
    {
        std::lock_guard lock(raised_mutex);
        raised[next_slot] = entry;
        next_slot = (next_slot + 1) % KEPT;
    }
    const ThrowFunction real = runtime_throw();
    if (!real || real == &__cxa_throw) std::abort();
    real(object, type, destroy);
    std::abort();
}

#endif
