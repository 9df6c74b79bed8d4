#pragma once

// For the rest of the process, the heap grows into memory that the kernel backs with 2 MB pages
// where it offers them on request (transparent huge pages in "madvise" mode). A report of a long
// history touches over a hundred megabytes in small allocations; taken 4 KB at a time that is
// some 30,000 page faults and a fifth of the run, with large pages a few thousand. The C library
// cannot be put back exactly as it was afterwards (once a threshold is set, its self-adjusting
// mmap threshold stays off), so only a process that ends with its report turns this on. Where the
// C library or the system cannot do it, nothing changes.
namespace os {

void useLargePageHeap();

}  // namespace os
