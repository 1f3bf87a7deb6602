#pragma once

namespace orvane::viewer {

// The C library's allocator keeps freed blocks in its heaps for reuse, one heap per thread that
// allocated (up to eight per core). Decoded pictures come and go by tens of megabytes on several
// threads, so without care the freed room stays resident long after the cache evicted the
// records (hundreds of megabytes after a tour through a folder).

// Once per process, before decoding starts: blocks of a mebibyte and more get mappings of their
// own, given back to the system as soon as they are freed, and the number of heaps is bounded.
void limit_heap_retention();

// Gives the free pages inside the heaps back to the system (after records left the cache).
void release_free_heap();

}  // namespace orvane::viewer
