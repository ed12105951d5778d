// The heap of one run on a transparent huge page.
#include "tools/ocrpage/working_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A sanitizer's allocator is not the C library's, and would take the block
// below the huge page for a leak: the heap is left as it is there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OCRPAGE_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OCRPAGE_SANITIZED_HEAP 1
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Blocks up to this size come from the heap: a mapped block costs its own
// faults and its unmapping, and the C library's own threshold moves up
// only after a mapped block was freed.
constexpr size_t kLargestFromHeap = size_t{64} << 20;

[[maybe_unused]] void place_heap_on_a_huge_page()
{
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap)) == 0) return;
    // Memory freed at the heap's top stays there for the next vectors,
    // whose pages are then already in.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestFromHeap));
    // The heap grows past the huge page at once, so that the kernel finds
    // all of it within the heap when it is first touched.
    mallopt(M_TOP_PAD, static_cast<int>(kHugePage + (size_t{64} << 10)));
    // Where the next block would start: after a block just taken.
    void* probe = std::malloc(1);
    if (probe == nullptr) return;
    const uintptr_t next = reinterpret_cast<uintptr_t>(probe) + 32;
    std::free(probe);
    const uintptr_t huge = (next + kHugePage - 1) & ~(kHugePage - 1);
    // A block, never touched and never freed, takes the room below the huge
    // page: the blocks after it start on it. Its pages are never faulted in.
    // It is held for the run, as the heap's other blocks are.
    constexpr size_t kHeader = 16;
    static void* below = nullptr;
    if (huge - next > kHeader && (below = std::malloc(huge - next - kHeader)) == nullptr) return;
    madvise(reinterpret_cast<void*>(huge), kHugePage, MADV_HUGEPAGE);
}

}  // namespace

void keep_heap_on_a_huge_page()
{
#if !defined(OCRPAGE_SANITIZED_HEAP)
    place_heap_on_a_huge_page();
#endif
}
