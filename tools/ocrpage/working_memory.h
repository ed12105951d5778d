// Where one run's heap lies. A page's reading touches some hundreds of
// kilobytes of heap for the first time, and the kernel faults each 4 KiB
// page in on its own: at several microseconds a fault (on a virtual
// machine) they cost a small page more than laying it out. One transparent
// huge page holds them all for one fault.
#pragma once

// Makes the heap's next allocations fall in a 2 MiB region that the kernel
// is asked to back with one huge page, and keeps large blocks in the heap
// (not mapped one by one). Changes nothing but where memory lies and what
// its first touch costs; where the kernel or the C library refuses, the
// heap stays as it was. Called once, before the reading allocates.
void keep_heap_on_a_huge_page();
