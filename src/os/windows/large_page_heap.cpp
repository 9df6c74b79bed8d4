#include "os/large_page_heap.h"

// Windows gives large pages only to a process holding the "lock pages in memory" privilege, which
// an ordinary user does not have, and only to memory asked for as such, not to the C runtime's
// heap: the heap stays as it is.
void os::useLargePageHeap() {}
