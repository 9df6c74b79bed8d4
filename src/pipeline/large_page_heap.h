#pragma once

// While it lives, the calling thread's heap grows into memory that the kernel backs with 2 MB
// pages where it offers them on request (transparent huge pages in "madvise" mode). A report of a
// long history touches over a hundred megabytes in small allocations; taken 4 KB at a time that is
// some 30,000 page faults, a fifth of the run, and a few thousand with large pages. Where the C
// library or the system cannot do this, nothing changes. On destruction the heap's free memory
// goes back to the system as usual.
class LargePageHeap {
public:
    LargePageHeap();
    ~LargePageHeap();
    LargePageHeap(const LargePageHeap&) = delete;
    LargePageHeap& operator=(const LargePageHeap&) = delete;
};
