#include "viewer/loading/heap_release.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane::viewer {

void limit_heap_retention() {
#if defined(__GLIBC__)
    static const bool once = [] {
        // A fixed threshold also stops the allocator from raising it after large frees, which
        // would send the next pictures of up to 32 MiB into the heaps.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_ARENA_MAX, 4);
        return true;
    }();
    (void)once;
#endif
}

void release_free_heap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace orvane::viewer
